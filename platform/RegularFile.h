#pragma once
// The check every open of a file the user names makes before it reads:
// only a regular file is read. Opening a named pipe blocks until a writer
// comes (for ever, with none), a device such as /dev/zero never ends, and a
// folder reads as nothing; each is refused with one message instead. The
// look-up follows symbolic links and never blocks. The save's side of the
// same rule is TAtomicFileWriter's (platform/AtomicFile.h).

#include <string>

#include <sys/stat.h>

// Empty when fileName names a regular file, or nothing that can be looked
// at (the open then fails with its own reason); otherwise the message
// "Cannot open file \"" + fileName + "\": it is " + what it is (a named
// pipe, a folder, a device, a socket, not a regular file) + ".".
inline std::string NotARegularFile(const std::string& fileName)
{
    struct stat info {};
    if (stat(fileName.c_str(), &info) != 0 || S_ISREG(info.st_mode))
        return {};
    const char* what = "not a regular file";
    if (S_ISFIFO(info.st_mode))
        what = "a named pipe, not a regular file";
    else if (S_ISDIR(info.st_mode))
        what = "a folder, not a file";
    else if (S_ISCHR(info.st_mode) || S_ISBLK(info.st_mode))
        what = "a device, not a regular file";
    else if (S_ISSOCK(info.st_mode))
        what = "a socket, not a regular file";
    return "Cannot open file \"" + fileName + "\": it is " + what + ".";
}
