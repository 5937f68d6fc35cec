#pragma once

#include "i18n/LangMgr.h"

#include <QString>

namespace vidmill {

// The current language's text of a key, for a window.
inline QString KeyText(const LangMgr& languages, const char* key) {
    return QString::fromStdString(languages.GetText(key));
}

}  // namespace vidmill
