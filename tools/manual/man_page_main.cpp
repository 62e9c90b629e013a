// zorvane-man-page VERSION: writes zorvane-render's manual page to stdout.
#include "tools/manual/man_page.h"

#include <cstdio>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: zorvane-man-page VERSION\n");
        return 2;
    }
    const std::string page = zorvane::manual::renderManPage(argv[1]);
    return std::fwrite(page.data(), 1, page.size(), stdout) == page.size() ? 0 : 1;
}
