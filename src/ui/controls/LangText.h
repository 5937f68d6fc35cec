#pragma once

#include "i18n/LangMgr.h"

#include <QString>
#include <string_view>

namespace vidmill {

// The text of a language key as the widgets take it (empty when the key has none).
inline QString LangText(const LangMgr& languages, std::string_view key) {
    return QString::fromStdString(languages.GetText(key));
}

}  // namespace vidmill
