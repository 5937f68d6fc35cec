#include "CListWnd.h"

#include "PanelFrame.h"
#include "PanelTemplates.h"

namespace vidmill {

CListWnd::CListWnd(QWidget* parent) : CResizableDialog(panel::kTaskListSize, parent) {
    setObjectName(QStringLiteral("TaskListPanel"));
    setBackgroundRole(QPalette::Base);
}

bool CListWnd::IsCommandEnabled(int) const { return false; }

void CListWnd::OnCommand(int, const QString&) {}

void CListWnd::AddFiles(const QStringList&) {}

void CListWnd::AppendTaskText(int, const QString&) {}

void CListWnd::OnParamChange(int, qintptr, qintptr) {}

TaskCounts CListWnd::Counts() const { return {}; }

int CListWnd::LogRow() const { return -1; }

QString CListWnd::LogText(int) const { return {}; }

void CListWnd::ApplyProfile(const ConvertSetting&) {}

void CListWnd::paintEvent(QPaintEvent*) { PaintPanelEdges(this, true, false); }

}  // namespace vidmill
