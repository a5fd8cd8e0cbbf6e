// swatchery: inspect material libraries, decode images and make thumbnails from the command line.
#include "Commands.h"

#include "SysUtils.h"

#include <cstdio>
#include <exception>
#include <string_view>

namespace {

const char* const UsageText = "usage: swatchery lib chunks FILE\n"
                              "       swatchery lib list FILE\n"
                              "       swatchery lib dump FILE\n"
                              "       swatchery lib sheet FILE -o OUT.png\n"
                              "       swatchery lib make-sample DIR\n"
                              "       swatchery image decode FILE [-o OUT]\n"
                              "       swatchery image info FILE\n"
                              "       swatchery image thumbs PATH... [--size WxH] [-o SHEET.png]\n"
                              "       swatchery image make-sample DIR\n";

struct CommandGroup {
    std::string_view name;
    int (*run)(const CommandArgs&);
};

const CommandGroup Groups[] = {
    {"lib", LibCommand},
    {"image", ImageCommand},
};

} // namespace

int UsageError()
{
    std::fputs(UsageText, stderr);
    return ExitUsage;
}

int main(int argc, char** argv)
{
    if (argc < 2)
        return UsageError();
    const std::string_view group = argv[1];
    for (const CommandGroup& g : Groups) {
        if (g.name != group)
            continue;
        try {
            return g.run(CommandArgs(argv + 2, argv + argc));
        } catch (const std::exception& e) {
            std::fprintf(stderr, "swatchery: %s\n", e.what());
        } catch (...) {
            std::fputs("swatchery: unexpected failure\n", stderr);
        }
        return ExitFailure;
    }
    return UsageError();
}
