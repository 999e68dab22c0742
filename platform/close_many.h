// Closing many descriptors at once. The last close of a file that was
// renamed over frees its blocks, which on a disk that discards freed blocks
// waits for the disk: many of them are better closed together, on threads.
#pragma once

#include <thread>
#include <vector>

// Closes every descriptor in fds, on several threads when there are many,
// and empties fds. Their close results are not looked at: each is a file
// already replaced, with nothing left to write.
void close_all(std::vector<int>* fds);
// The same while the caller goes on: start_closing takes the descriptors
// and closes them on threads of their own; finish_closing (or the end of
// the Closing) waits until all are closed.
struct Closing {
  std::vector<int> fds;
  std::vector<std::thread> threads;
  Closing() = default;
  Closing(const Closing&) = delete;
  Closing& operator=(const Closing&) = delete;
  ~Closing();
};
void start_closing(std::vector<int>* fds, Closing* c);
void finish_closing(Closing* c);
