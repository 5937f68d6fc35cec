#pragma once

#include <QString>

class QMessageBox;
class QWidget;

namespace vidmill {

class LangMgr;

// Shows a warning over the parent's window, captioned with the program's name, modal to
// that window, without waiting for it to be closed (so that it can be raised from focus
// changes and button presses); the box deletes itself when closed.
QMessageBox* ShowWarning(QWidget* parent, const LangMgr& languages, const QString& text);

}  // namespace vidmill
