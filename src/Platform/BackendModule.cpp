/*
 * Finds a backend module beside the executable, loads it and hands out its entry point only after
 * its stamp matches the caller's. Failures come back as one line of text, which ReportStartFailure
 * can show on standard error and, for a desktop start, in a dialog.
 */
#include "Platform/BackendModule.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "Host/Host.h"

namespace Platform {

namespace {

// The loader names the file first ("PATH: reason"); the message names it once.
std::string ReasonWithoutPath(const std::string& reason, const std::string& path) {
    const std::string prefix = path + ": ";
    // Searching from position 0 only cuts a leading path: "/a/b.so: not found" becomes "not
    // found", while a path later in the text stays.
    return reason.rfind(prefix, 0) == 0 ? reason.substr(prefix.size()) : reason;
}

bool StartedFromDesktop() {
    const bool desktop = std::getenv("DISPLAY") != nullptr || std::getenv("WAYLAND_DISPLAY") != nullptr;
    return desktop && !StandardErrorIsTerminal();
}

}  // namespace

std::string ModulePath(const std::string& fileName) {
    const std::string executable = ExecutablePath();
    // When the executable's path is unknown, the bare name is left for the loader to search for.
    if (executable.empty()) return fileName;
    return Utf8Of(PathFromUtf8(executable).parent_path() / PathFromUtf8(fileName));
}

void* LoadModuleEntry(const std::string& fileName, const char* entry, const std::string& stamp, std::string& error) {
    const std::string path = ModulePath(fileName);
    std::string reason;
    void* module = LoadSharedLibrary(path, reason);
    if (module == nullptr) {
        error = "cannot load " + path + ": " + ReasonWithoutPath(reason, path);
        return nullptr;
    }
    // The symbol's address is read as the text itself, so a module must export a character array,
    // not a pointer to one.
    const auto* theirs = static_cast<const char*>(SharedLibrarySymbol(module, ModuleStampSymbol));
    if (theirs == nullptr) {
        error = "cannot load " + path + ": it is not a module of this program (it has no " +
                std::string(ModuleStampSymbol) + ")";
        return nullptr;
    }
    // Compared before the entry point is looked up, so a mismatched module yields no address to
    // call.
    if (stamp != theirs) {
        error = "cannot load " + path + ": it was built for \"" + theirs + "\", not for \"" + stamp + "\"";
        return nullptr;
    }
    void* found = SharedLibrarySymbol(module, entry);
    if (found == nullptr) error = "cannot load " + path + ": it has no entry point " + entry;
    return found;
}

void ReportStartFailure(const std::string& message) {
    std::fprintf(stderr, "lumaris: %s\n", message.c_str());
    if (!StartedFromDesktop()) return;
    // No markup: a path may hold '&' or '<'.
    RunAndWait({"zenity", "--error", "--no-markup", "--title=Lumaris", "--text=" + message});
}

}  // namespace Platform
