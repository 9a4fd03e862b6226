// QuickTime stand-in: movie controllers. A controller belongs to one movie and to the port that was
// current when it was made; there is no controller bar to draw here, so a controller's part in events
// is drawing its movie for update events of its port.
#pragma once

#include "outside/quicktime/Movies.h"
#include "outside/quicktime/WindowPorts.h"

#include <cstdint>
#include <vector>

namespace qt {

struct MovieControllerRecord;
using MovieController = MovieControllerRecord*;
using ComponentResult = int32_t;

// NewMovieController flags: the movie at the top left of the given rectangle.
inline constexpr int32_t mcTopLeftMovie = 1;

// A visible controller of the movie in the current port (GetGWorld); null for a null movie.
MovieController NewMovieController(Movie movie, const Rect* movieRect, int32_t flags);
// Frees the controller (null allowed); its movie stays.
void DisposeMovieController(MovieController controller);
ComponentResult MCSetVisible(MovieController controller, bool visible);
// 1 when visible, 0 when hidden or null.
ComponentResult MCGetVisible(MovieController controller);
// The port the controller was made in.
GWorldPtr MCGetControllerPort(MovieController controller);
// Offers the event to the controller: an update event of its port, while its movie draws into that
// port and has a picture, draws the movie (UpdateMovie) and is taken (1). Every other event is left
// to the caller (0): a null event needs nothing, as movie time runs by itself here, and a hidden
// controller takes no mouse or key events.
ComponentResult MCIsPlayerEvent(MovieController controller, const EventRecord* event);

// Test queries: the kinds of the events offered to the controller, in order; how many controllers
// exist now; the controller made last (null once it is disposed).
std::vector<uint16_t> MCEventsForTesting(MovieController controller);
int32_t LiveMovieControllersForTesting();
MovieController NewestMovieControllerForTesting();

} // namespace qt
