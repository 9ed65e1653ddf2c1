// Sanitizer builds only: at exit, give threads that are already on their way
// out a moment to be gone before the leak check stops the world.
//
// Qt's threads are detached: QThread::wait() returns once the thread's run
// has finished, while the system thread may still be unwinding. The leak
// checker's tracer (it runs last among the exit handlers) can crash on such a
// half-gone thread ("Tracer caught signal 11") and fail a test whose every
// check passed. Waiting here (up to half a second, only while more than one
// thread is left) keeps the leak check itself and removes that race.
#include <cstdlib>
#include <ctime>

#if defined(__linux__)
#include <dirent.h>

namespace {

int threadCount()
{
    DIR *tasks = opendir("/proc/self/task");
    if (!tasks)
        return 1;
    int count = 0;
    while (const dirent *entry = readdir(tasks))
        if (entry->d_name[0] != '.')
            ++count;
    closedir(tasks);
    return count;
}

void settleThreads()
{
    const timespec pause{0, 2'000'000};
    for (int waited = 0; waited < 250 && threadCount() > 1; ++waited)
        nanosleep(&pause, nullptr);
}

// Registered after the sanitizer runtime's own exit handler, so it runs
// before the leak check.
const int registered = std::atexit(settleThreads);

} // namespace
#endif
