#pragma once

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QStringList>
#include <QToolBar>

// Menus and toolbars as lines of text: "---" for a separator, "text [id]" for a server
// entry, "text" for an entry of the frame's own, "text >" for a popup followed by its
// entries indented by two spaces.
namespace MenuDump {

inline QString Line(const QAction* action)
{
    if (action->isSeparator())
        return QStringLiteral("---");
    if (action->menu())
        return action->text() + QStringLiteral(" >");
    if (action->data().isValid())
        return QStringLiteral("%1 [%2]").arg(action->text()).arg(action->data().toUInt());
    return action->text();
}

inline void Append(QStringList& lines, const QList<QAction*>& actions, const QString& indent)
{
    for (const QAction* action : actions) {
        lines << indent + Line(action);
        if (action->menu())
            Append(lines, action->menu()->actions(), indent + "  ");
    }
}

inline QStringList Of(const QMenuBar* bar)
{
    QStringList lines;
    Append(lines, bar->actions(), {});
    return lines;
}

inline QStringList Of(const QToolBar* toolBar)
{
    QStringList lines;
    for (const QAction* action : toolBar->actions())
        lines << Line(action);
    return lines;
}

// The frame's own file and help menus, as they follow the server's entries.
inline QStringList FileMenuTail()
{
    return {"  ---", QString::fromUtf8("  条码打印..."), QString::fromUtf8("  设置(&S)..."), "  ---",
            QString::fromUtf8("  后退"), QString::fromUtf8("  前进"), "  ---", QString::fromUtf8("  退出(&X)")};
}
inline QStringList HelpMenuTail() { return {"  ---", QString::fromUtf8("  打开日志文件夹"), QString::fromUtf8("  关于(&A)")}; }

} // namespace MenuDump
