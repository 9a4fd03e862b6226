// QuickTime stand-in: movie controllers as small records counted for tests.
#include "outside/quicktime/MovieControllers.h"

#include "outside/quicktime/MovieRecord.h"

#include <atomic>

namespace qt {

// Keeps a record for each movie controller, tying a movie to the port that was current when the
// controller was made, and draws that movie for the port's update events. Creation and disposal
// keep a live count and a pointer to the newest controller for the test queries. The movie and
// port are borrowed, so the movie must outlive any event offered to its controller.
struct MovieControllerRecord {
    Movie movie = nullptr;
    GWorldPtr port = nullptr;
    Rect rect;
    int32_t flags = 0;
    bool visible = true;
    std::vector<uint16_t> events;
};

namespace {

std::atomic<int32_t> gLiveControllers{0};
std::atomic<MovieController> gNewest{nullptr};

} // namespace

MovieController NewMovieController(Movie movie, const Rect* movieRect, int32_t flags) {
    if (movie == nullptr) {
        NoteMoviesError(paramErr);
        return nullptr;
    }
    auto* controller = new MovieControllerRecord;
    controller->movie = movie;
    GetGWorld(&controller->port, nullptr);
    if (movieRect != nullptr) controller->rect = *movieRect;
    controller->flags = flags;
    ++gLiveControllers;
    gNewest = controller;
    NoteMoviesError(noErr);
    return controller;
}

void DisposeMovieController(MovieController controller) {
    if (controller == nullptr) return;
    MovieController expected = controller;
    // Clears the newest pointer only if it still names this controller. A failed exchange
    // overwrites its first argument, hence the copy.
    gNewest.compare_exchange_strong(expected, nullptr);
    delete controller;
    --gLiveControllers;
}

ComponentResult MCSetVisible(MovieController controller, bool visible) {
    if (controller == nullptr) return paramErr;
    controller->visible = visible;
    return noErr;
}

ComponentResult MCGetVisible(MovieController controller) {
    return controller != nullptr && controller->visible ? 1 : 0;
}

GWorldPtr MCGetControllerPort(MovieController controller) {
    return controller != nullptr ? controller->port : nullptr;
}

ComponentResult MCIsPlayerEvent(MovieController controller, const EventRecord* event) {
    if (controller == nullptr || event == nullptr) return 0;
    // Recorded before any test, so events that are then declined appear in the list too.
    controller->events.push_back(event->what);
    Movie movie = controller->movie;
    // The event's message carries the port as an integer. The movie may have been moved to another
    // port since, so its present world is compared as well.
    if (event->what == updateEvt && controller->port != nullptr &&
        event->message == reinterpret_cast<uintptr_t>(controller->port) && movie->world == controller->port &&
        movie->decoder != nullptr) {
        UpdateMovie(movie);
        return 1;
    }
    return 0;
}

std::vector<uint16_t> MCEventsForTesting(MovieController controller) {
    return controller != nullptr ? controller->events : std::vector<uint16_t>{};
}

int32_t LiveMovieControllersForTesting() {
    return gLiveControllers.load();
}

MovieController NewestMovieControllerForTesting() {
    return gNewest.load();
}

} // namespace qt
