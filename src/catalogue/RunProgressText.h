#pragma once
// The line of figures the progress window shows under the bar of a run over several
// connections: the rate, the time left and the connections in use, e.g.
// "12.4 articles/s   3.1 MiB/s   time left 0:02:31   connections 4 of 4".
#include "engine/NntpDisplay.h"

#include <QString>

// The rates are over the whole run so far (one decimal; 0.0 before any time has passed). The
// time left (h:mm:ss) assumes the posts still to come take as long as those done took; it is
// "--" until a first post is done. The words and figures of one item are joined by no-break
// spaces, so a narrow window wraps the line between items only.
QString runProgressText(const RunProgress& progress);
