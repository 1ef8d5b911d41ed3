/*
 * Records the file names a process opens or looks at, by defining the C library's calls itself and
 * passing each on to the next definition of the same name. The wrappers report to note(), which
 * resolves the path, checks an open against the forbidden roots and appends an Access, all under
 * the one mutex in State; the open hook runs after the mutex is released. Nothing is recorded
 * until start(), and from then on recording stays on. The functions in namespace FileWatch set up
 * and read that same State.
 */
#include "common/FileWatch.h"

#include <QFile>

#include <dirent.h>
#include <dlfcn.h>
#include <errno.h>
#include <limits.h>
#include <fcntl.h>
#include <stdarg.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <mutex>

namespace {

// All fields are shared between threads and are touched only with lock held.
struct State {
    std::mutex lock;
    bool watching = false;
    QList<FileWatch::Access> accesses;
    QStringList forbidden;
    int refused = 0;
    FileWatch::OpenHook hook;
};

// The hook's own opens (reading /proc) are not reported to it.
thread_local bool inHook = false;

// Never destroyed: libraries still open files while the process exits.
State &state()
{
    static State *s = new State;
    return *s;
}

// The absolute name with links followed. realpath() starts a relative path at the working
// directory, so one relative to another directory descriptor gives an empty string, as does a file
// that does not exist yet.
QString resolved(int dirfd, const char *path)
{
    if (!path || (path[0] != '/' && dirfd != AT_FDCWD))
        return QString();
    char *real = realpath(path, nullptr);
    if (!real)
        return QString();
    const QString out = QFile::decodeName(real);
    free(real);
    return out;
}

// Notes one access; false when the open must fail.
bool note(int dirfd, const char *path, bool open)
{
    State &s = state();
    FileWatch::OpenHook hook;
    FileWatch::Access access;
    {
        std::lock_guard<std::mutex> guard(s.lock);
        if (!s.watching || !path)
            return true;
        access = FileWatch::Access{QFile::decodeName(path), resolved(dirfd, path), open};
        bool allowed = true;
        // Only opens are refused; a look is just recorded. The added slash keeps a root /a/b from
        // matching /a/bc.
        if (open && !access.real.isEmpty()) {
            for (const QString &root : qAsConst(s.forbidden)) {
                if (access.real == root || access.real.startsWith(root + QLatin1Char('/')))
                    allowed = false;
            }
        }
        if (!allowed)
            ++s.refused;
        s.accesses.append(access);
        if (!allowed)
            return false;
        if (open && !inHook)
            hook = s.hook;
    }
    // The hook was copied under the lock and runs without it: the mutex is not recursive, so a
    // hook that opens a file or calls accesses() would otherwise block itself.
    if (hook) {
        inHook = true;
        hook(access);
        inHook = false;
    }
    return true;
}

// RTLD_NEXT skips the definition in this executable; calling the function by its plain name would
// come back to the wrapper. Each wrapper keeps the result in a static, so the lookup is done once.
template <typename F>
F next(const char *name)
{
    return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}

// Whether the caller passed a mode; reading a variadic argument that was not passed is undefined.
// O_TMPFILE shares a bit with O_DIRECTORY, so the whole mask is compared, or opening a directory
// would count too.
bool takesMode(int flags)
{
    return (flags & O_CREAT) || (flags & O_TMPFILE) == O_TMPFILE;
}

} // namespace

extern "C" {

int open(const char *path, int flags, ...)
{
    mode_t mode = 0;
    if (takesMode(flags)) {
        va_list args;
        va_start(args, flags);
        mode = va_arg(args, mode_t);
        va_end(args);
    }
    if (!note(AT_FDCWD, path, true)) {
        errno = EACCES;
        return -1;
    }
    static const auto real = next<int (*)(const char *, int, ...)>("open");
    return real(path, flags, mode);
}

int open64(const char *path, int flags, ...)
{
    mode_t mode = 0;
    if (takesMode(flags)) {
        va_list args;
        va_start(args, flags);
        mode = va_arg(args, mode_t);
        va_end(args);
    }
    if (!note(AT_FDCWD, path, true)) {
        errno = EACCES;
        return -1;
    }
    static const auto real = next<int (*)(const char *, int, ...)>("open64");
    return real(path, flags, mode);
}

int openat(int dirfd, const char *path, int flags, ...)
{
    mode_t mode = 0;
    if (takesMode(flags)) {
        va_list args;
        va_start(args, flags);
        mode = va_arg(args, mode_t);
        va_end(args);
    }
    if (!note(dirfd, path, true)) {
        errno = EACCES;
        return -1;
    }
    static const auto real = next<int (*)(int, const char *, int, ...)>("openat");
    return real(dirfd, path, flags, mode);
}

int openat64(int dirfd, const char *path, int flags, ...)
{
    mode_t mode = 0;
    if (takesMode(flags)) {
        va_list args;
        va_start(args, flags);
        mode = va_arg(args, mode_t);
        va_end(args);
    }
    if (!note(dirfd, path, true)) {
        errno = EACCES;
        return -1;
    }
    static const auto real = next<int (*)(int, const char *, int, ...)>("openat64");
    return real(dirfd, path, flags, mode);
}

int stat64(const char *path, struct stat64 *buf) noexcept
{
    // The result can be ignored, because note() returns false only for opens.
    note(AT_FDCWD, path, false);
    static const auto real = next<int (*)(const char *, struct stat64 *)>("stat64");
    return real(path, buf);
}

int lstat64(const char *path, struct stat64 *buf) noexcept
{
    note(AT_FDCWD, path, false);
    static const auto real = next<int (*)(const char *, struct stat64 *)>("lstat64");
    return real(path, buf);
}

int statx(int dirfd, const char *path, int flags, unsigned int mask, struct statx *buf) noexcept
{
    // An empty path with AT_EMPTY_PATH looks at an open file, not at a name.
    if (path[0])
        note(dirfd, path, false);
    static const auto real = next<int (*)(int, const char *, int, unsigned int, struct statx *)>("statx");
    return real(dirfd, path, flags, mask, buf);
}

int access(const char *path, int mode) noexcept
{
    note(AT_FDCWD, path, false);
    static const auto real = next<int (*)(const char *, int)>("access");
    return real(path, mode);
}

} // extern "C"

namespace FileWatch {

// The forbidden roots and the hook are left as they are, so they may be set before or after this
// call.
void start()
{
    State &s = state();
    std::lock_guard<std::mutex> guard(s.lock);
    s.accesses.clear();
    s.refused = 0;
    s.watching = true;
}

QList<Access> accesses()
{
    State &s = state();
    std::lock_guard<std::mutex> guard(s.lock);
    return s.accesses;
}

int refused()
{
    State &s = state();
    std::lock_guard<std::mutex> guard(s.lock);
    return s.refused;
}

void forbid(const QStringList &roots)
{
    State &s = state();
    std::lock_guard<std::mutex> guard(s.lock);
    s.forbidden = roots;
}

// An open that has already copied the old hook may still run it after this returns, so what a hook
// captures has to outlive such calls.
void onOpen(OpenHook hook)
{
    State &s = state();
    std::lock_guard<std::mutex> guard(s.lock);
    s.hook = std::move(hook);
}

int descriptorsOn(const QString &real)
{
    const QByteArray wanted = QFile::encodeName(real);
    int count = 0;
    DIR *dir = opendir("/proc/self/fd");
    if (!dir)
        return -1;
    while (const dirent *entry = readdir(dir)) {
        char link[sizeof "/proc/self/fd/" + sizeof entry->d_name];
        char target[PATH_MAX];
        snprintf(link, sizeof link, "/proc/self/fd/%s", entry->d_name);
        // readlink() adds no terminating zero, so the length bounds the comparison. It fails for
        // the entries "." and "..", which are not links, and they are not counted.
        const ssize_t length = readlink(link, target, sizeof target);
        if (length > 0 && QByteArray(target, int(length)) == wanted)
            ++count;
    }
    closedir(dir);
    return count;
}

// Calls start(), so it drops what was recorded before: use it ahead of the accesses a test wants
// to check.
bool works()
{
    const QString probe = QStringLiteral("/proc/self/status");
    start();
    QFile file(probe);
    const bool opened = file.open(QIODevice::ReadOnly);
    file.close();
    for (const Access &a : accesses()) {
        if (a.open && a.path == probe)
            return opened;
    }
    return false;
}

} // namespace FileWatch
