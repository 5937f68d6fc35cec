/*
 * Shows Qt's modal folder dialog and waits for it, looking up the title afresh on each call.
 */
#include "BrowseForFolder.h"

#include "i18n/LangMgr.h"

#include <QFileDialog>

namespace vidmill {

QString BrowseForFolder(QWidget* parent, const LangMgr& languages, const QString& startFolder) {
    return QFileDialog::getExistingDirectory(parent, QString::fromStdString(languages.GetText("browsedlg_title")),
                                             startFolder);
}

}  // namespace vidmill
