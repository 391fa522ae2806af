// Design host: loads the package library, reads its information, initialises
// it, runs its Register procedures and reports the palette, then finalises.
#include "PackageInfo.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <map>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// Maps each palette page to its class names in registration order. std::map prints the pages in
// alphabetical order.
std::map<std::string, std::vector<std::string>> g_palette;

// Installed through SetRegisterComponentsProc; classNames must hold count entries. The user-data
// pointer is ignored. operator[] creates a page on first use.
void onRegister(const char *page, const char *const *classNames, int count, void *)
{
    for (int i = 0; i < count; ++i)
        g_palette[page].push_back(classNames[i]);
}

// Resolves an entry point or exits the process with status 2, without closing the library.
template <class F> F symbol(void *lib, const char *name)
{
    void *p = dlsym(lib, name);
    if (!p) {
        std::fprintf(stderr, "qvhost: entry point %s not found\n", name);
        std::exit(2);
    }
    return reinterpret_cast<F>(p);
}

void usage(std::FILE *out)
{
    std::fprintf(out,
                 "Usage: qvhost [LIBRARY]\n"
                 "Loads the qvuteis package library, prints its package information,\n"
                 "initialises it, runs its Register procedures, prints the palette and\n"
                 "finalises it.\n"
                 "\n"
                 "  LIBRARY     the library to load (default: %s, found next to\n"
                 "              this program's installation)\n"
                 "  -h, --help  print this help and exit\n",
                 QV_LIBRARY_NAME);
}

} // namespace

int main(int argc, char **argv)
{
    const char *path = nullptr;
    bool options = true;
    for (int i = 1; i < argc; ++i) {
        const char *arg = argv[i];
        if (options && (std::strcmp(arg, "-h") == 0 || std::strcmp(arg, "--help") == 0)) {
            usage(stdout);
            return 0;
        }
        if (options && std::strcmp(arg, "--") == 0) {
            // After "--" every argument, even "-h" or one starting with a dash, is taken as the
            // library.
            options = false;
        } else if (options && arg[0] == '-' && arg[1] != '\0') {
            std::fprintf(stderr, "qvhost: unknown option %s\n", arg);
            usage(stderr);
            return 2;
        } else if (!path) {
            path = arg;
        } else {
            std::fprintf(stderr, "qvhost: more than one library given\n");
            usage(stderr);
            return 2;
        }
    }
    void *lib = nullptr;
    std::string found;
    if (!path) {
        // The library beside the installed program, then the loader's own
        // search (the run path), then the build tree. The run path alone is
        // not enough when a sanitizer's dlopen stands between: the loader
        // then searches the sanitizer library's run path, not ours.
        path = QV_LIBRARY_NAME;
        char exe[4096];
        // readlink does not add a terminator, so one byte is kept free for it. Without /proc, n is
        // not positive and this step is skipped.
        const ssize_t n = ::readlink("/proc/self/exe", exe, sizeof exe - 1);
        if (n > 0) {
            exe[n] = '\0';
            std::string dir(exe);
            // Keeps the directory with its trailing slash: "/opt/q/bin/qvhost" gives
            // "/opt/q/bin/". With no slash at all, npos + 1 wraps to 0 and the string is emptied.
            dir.erase(dir.rfind('/') + 1);
            found = dir + QV_LIBRARY_RELATIVE_DIR + "/" + QV_LIBRARY_NAME;
            // The library is opened only when the candidate file is readable.
            if (::access(found.c_str(), R_OK) == 0)
                lib = dlopen(found.c_str(), RTLD_NOW | RTLD_LOCAL);
        }
        if (!lib)
            lib = dlopen(path, RTLD_NOW | RTLD_LOCAL);
        if (!lib) {
            found = std::string(QV_LIBRARY_BUILD_DIR) + "/" + QV_LIBRARY_NAME;
            if (::access(found.c_str(), R_OK) == 0)
                lib = dlopen(found.c_str(), RTLD_NOW | RTLD_LOCAL);
        }
        // path is still the bare library name here, so the message below names the plain-name
        // attempt.
        if (!lib)
            dlopen(path, RTLD_NOW | RTLD_LOCAL); // for dlerror()
    } else {
        lib = dlopen(path, RTLD_NOW | RTLD_LOCAL);
    }
    if (!lib) {
        std::fprintf(stderr, "qvhost: cannot load %s: %s\n", path, dlerror());
        return 2;
    }
    // All four entry points are resolved before any of them runs. A library lacking one exits
    // without being initialised.
    auto init = symbol<void (*)()>(lib, "Initialize");
    auto fini = symbol<void (*)()>(lib, "Finalize");
    auto table = symbol<const qvuteis::TPackageInfoTable *(*)()>(lib, "GetPackageInfoTable");
    auto setReg = symbol<void (*)(qvuteis::RegisterComponentsProc, void *)>(lib, "SetRegisterComponentsProc");

    const qvuteis::TPackageInfoTable *t = table();
    // The file the loader chose, whether named or found by the run path.
    Dl_info where{};
    // dladdr on Initialize's address gives the file actually loaded; without it the name from the
    // command line or default is printed.
    std::printf("Package: %s\n", dladdr(reinterpret_cast<void *>(init), &where) && where.dli_fname ? where.dli_fname : path);
    std::printf("Version: %s, language 0x%04X, code page %u\n", t->Version, t->LanguageId, t->CodePage);
    std::printf("Flags: 0x%08X\n", t->Flags);
    std::printf("Requires: %d\n", t->RequiresCount);
    std::printf("Contains: %d units\n", t->ContainsCount);
    for (int i = 0; i < t->ContainsCount; ++i)
        std::printf("  0x%02X %3u %s\n", t->Contains[i].Flags, t->Contains[i].Hash, t->Contains[i].Name);
    int working = 0;
    // A unit counts when it has an initialise or a finalise procedure, or both.
    for (int i = 0; i < t->UnitCount; ++i)
        working += t->UnitInfo[i].Init || t->UnitInfo[i].FInit ? 1 : 0;
    std::printf("Unit table: %d entries, %d with initialise/finalise\n", t->UnitCount, working);
    std::printf("Unit names: %d\n", t->UnitNameCount);
    for (int i = 0; i < t->UnitNameCount; ++i)
        std::printf("  %2d %s\n", i + 1, t->UnitNames[i]);
    std::printf("Types: %d\n", t->TypeCount);

    // Order matters: Initialize, install the callback, run the Register procedures, print, remove
    // the callback, then Finalize. Clearing the callback before Finalize means onRegister cannot
    // be reached later.
    try {
        init();
        std::printf("Initialize: done\n");
        setReg(onRegister, nullptr);
        // RegisterUnits and RegisterProcs are read as parallel arrays of RegisterCount entries.
        for (int i = 0; i < t->RegisterCount; ++i) {
            std::printf("Register: %s\n", t->RegisterUnits[i]);
            t->RegisterProcs[i]();
        }
        std::printf("Palette:\n");
        if (g_palette.empty())
            std::printf("  (nothing registered)\n");
        for (const auto &[page, classes] : g_palette)
            for (const std::string &c : classes)
                std::printf("  %s: %s\n", page.c_str(), c.c_str());
        setReg(nullptr, nullptr);
        fini();
        std::printf("Finalize: done\n");
    } catch (const std::exception &e) {
        std::fprintf(stderr, "qvhost: %s\n", e.what());
        dlclose(lib);
        return 1;
    }
    dlclose(lib);
    return 0;
}
