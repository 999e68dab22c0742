#include "platform/close_many.h"

#include <algorithm>
#include <system_error>

#include "platform/dos_file.h"
#include "platform/fault.h"

void start_closing(std::vector<int>* fds, Closing* c) {
  finish_closing(c);
  c->fds.swap(*fds);
  fds->clear();
  // Four threads halve the time of 2,000 such closes on a discarding disk;
  // more gain little.
  constexpr size_t kThreads = 4, kPerThread = 16;
  const size_t n = c->fds.size();
  const size_t threads = std::max<size_t>(1, std::min(kThreads, n / kPerThread));
  size_t started = 0;
  if (n >= kPerThread) {
    // A start the fault hook refuses ends the starting as a throw does.
    try {
      for (; started < threads && !fault_thread_hit(); ++started)
        c->threads.emplace_back([c, started, threads, n] {
          for (size_t i = started; i < n; i += threads) (void)dos_close(c->fds[i]);
        });
    } catch (const std::system_error&) {
    }
  }
  // What no thread took (all of them, for a few or when none could be had)
  // is closed here.
  for (size_t t = started; t < threads; ++t)
    for (size_t i = t; i < n; i += threads) (void)dos_close(c->fds[i]);
}

void finish_closing(Closing* c) {
  for (std::thread& t : c->threads) t.join();
  c->threads.clear();
  c->fds.clear();
}

Closing::~Closing() { finish_closing(this); }

void close_all(std::vector<int>* fds) {
  Closing c;
  start_closing(fds, &c);
  finish_closing(&c);
}
