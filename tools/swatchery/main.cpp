// swatchery: inspect material libraries, decode images and make thumbnails from the command line.
#include "Commands.h"

#include "SysUtils.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <string_view>

namespace {

const char* const UsageText = "usage: swatchery --help\n"
                              "       swatchery lib chunks FILE\n"
                              "       swatchery lib list FILE\n"
                              "       swatchery lib dump FILE\n"
                              "       swatchery lib sheet FILE -o OUT.png\n"
                              "       swatchery lib make-sample DIR\n"
                              "       swatchery image decode FILE [-o OUT]\n"
                              "       swatchery image info FILE\n"
                              "       swatchery image thumbs PATH... [--size WxH] [-o SHEET.png]\n"
                              "       swatchery image make-sample DIR\n";

// The handler gets the arguments after the group name and returns the exit status; exceptions it
// throws end in main.
struct CommandGroup {
    std::string_view name;
    int (*run)(const CommandArgs&);
};

// Searched by exact name; a new group needs a row here and its lines in UsageText.
const CommandGroup Groups[] = {
    {"lib", LibCommand},
    {"image", ImageCommand},
};

} // namespace

// Prints to stderr, keeping stdout for results, and returns the status so that callers can return
// it directly.
int UsageError()
{
    std::fputs(UsageText, stderr);
    return ExitUsage;
}

// A command's output that did not reach standard output is a failure: the command's status,
// or 1 with a message when what it printed could not all be written.
int WithOutputWritten(int status)
{
    // Cleared so that a stale errno is not reported; if it stays 0, EIO stands in below.
    errno = 0;
    // Both tests are needed: a flush can succeed after an earlier write failed, which only the
    // stream's error flag still shows.
    if (std::fflush(stdout) == 0 && !std::ferror(stdout))
        return status;
    // A command that already failed keeps its own status.
    if (status == ExitOk) {
        std::fprintf(stderr, "swatchery: standard output: cannot write: %s\n",
                     std::strerror(errno ? errno : EIO));
        return ExitFailure;
    }
    return status;
}

int main(int argc, char** argv)
{
    if (argc < 2)
        return UsageError();
    const std::string_view group = argv[1];
    // With further arguments, --help matches no group and ends as a usage error.
    if (group == "--help" && argc == 2) {
        std::fputs(UsageText, stdout);
        return WithOutputWritten(ExitOk);
    }
    for (const CommandGroup& g : Groups) {
        if (g.name != group)
            continue;
        try {
            // For "swatchery lib", argc is 2, so the range is empty and LibCommand answers with a
            // usage error.
            return WithOutputWritten(g.run(CommandArgs(argv + 2, argv + argc)));
        } catch (const std::exception& e) {
            std::fprintf(stderr, "swatchery: %s\n", e.what());
        } catch (...) {
            std::fputs("swatchery: unexpected failure\n", stderr);
        }
        return ExitFailure;
    }
    return UsageError();
}
