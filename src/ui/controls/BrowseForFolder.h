#pragma once

#include <QString>

class QWidget;

namespace vidmill {

class LangMgr;

// The desktop's folder picker titled with the text of "browsedlg_title"; the chosen
// folder, or an empty text when the user cancels.
QString BrowseForFolder(QWidget* parent, const LangMgr& languages, const QString& startFolder = {});

}  // namespace vidmill
