// A host directory held open, so that the names in it are reached from it
// (openat, fstatat, renameat2, linkat, unlinkat with a name of one
// component): a change of any name on the way to it, after it was opened,
// moves none of them elsewhere.
#pragma once

#include <string>

// Opens host directory `dir` (O_PATH: nothing in it is read) when it lies
// inside `root` (a dos_drive_root; "" keeps to nothing): the kernel resolves
// it beneath root where it can, else says where the opened directory is.
// The descriptor, or -1 with errno (EXDEV when it lies outside).
int dos_open_dir_inside(const std::string& dir, const std::string& root);

// Whether what is open as `fd` (a file, or a directory) lies inside `root`
// ("" keeps to nothing): where the kernel says it is, which no later change
// of a name on its way can move; where the kernel does not say, where host
// directory `dir`, in which it was found, lies.
bool dos_fd_inside(int fd, const std::string& dir, const std::string& root);
