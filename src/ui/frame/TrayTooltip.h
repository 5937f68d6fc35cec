#pragma once

#include "panels/CListWnd.h"

#include <QString>

namespace vidmill {

class LangMgr;

// The notification-area tooltip: the product name (with the background-mode text while
// background mode is on), then the total, running and completed counts on their lines.
QString FormatTrayTooltip(const LangMgr& languages, bool background, const TaskCounts& counts);

}  // namespace vidmill
