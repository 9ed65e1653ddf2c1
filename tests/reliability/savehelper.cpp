// Saves setup.dat or DRIVER.LST in a loop, switching between two contents,
// until it is killed. The crash-save test kills it at random moments.
//
//   zvt-savehelper setup|drivers
//
// APPDATA names the folder. "ready" goes to stdout after the first save.
#include "drivers/driverlist.h"
#include "saveloop.h"
#include "shell/holders.h"

#include <cstdio>
#include <cstring>

using namespace zvt;

int main(int argc, char **argv)
{
    const bool drivers = argc == 2 && std::strcmp(argv[1], "drivers") == 0;
    if (argc != 2 || (!drivers && std::strcmp(argv[1], "setup") != 0)) {
        std::fprintf(stderr, "usage: zvt-savehelper setup|drivers\n");
        return 2;
    }
    for (long round = 0;; ++round) {
        const bool second = round % 2 == 1;
        bool saved = false;
        if (drivers) {
            tempform().fahrerlist = zvttest::saveLoopLines(zvttest::SaveLoopFile::Drivers, second);
            saved = savedriverlist();
        } else {
            const QStringList values = zvttest::saveLoopLines(zvttest::SaveLoopFile::Setup, second);
            for (int k = 1; k <= setupcount; ++k)
                configform().setupdata[k] = values.at(k - 1);
            saved = savesettings();
        }
        if (!saved) {
            std::fprintf(stderr, "zvt-savehelper: save failed\n");
            return 1;
        }
        if (round == 0) {
            std::printf("ready\n");
            std::fflush(stdout);
        }
    }
}
