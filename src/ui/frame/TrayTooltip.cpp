/*
 * Puts the tray icon's tooltip together from translated labels and the task counts.
 */
#include "TrayTooltip.h"

#include "i18n/LangMgr.h"

namespace vidmill {

QString FormatTrayTooltip(const LangMgr& languages, bool background, const TaskCounts& counts) {
    const auto text = [&languages](const char* key) { return QString::fromStdString(languages.GetText(key)); };
    QString tip = text("product_name");
    if (background) {
        tip += QLatin1Char('(') + text("menu_tray_background") + QLatin1Char(')');
    }
    // Label and number are joined without a space, so the translation has to bring its own:
    // "Total: " and 5 give "Total: 5".
    tip += QLatin1Char('\n') + text("menu_tip_total") + QString::number(counts.total);
    tip += QLatin1Char('\n') + text("menu_tip_running") + QString::number(counts.running);
    tip += QLatin1Char('\n') + text("menu_tip_completed") + QString::number(counts.completed);
    return tip;
}

}  // namespace vidmill
