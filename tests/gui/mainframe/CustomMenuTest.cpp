// The menu builder on the frame's own menu, against the demo back end for icons. Each case
// has a fresh working folder with an empty icon cache, a fresh frame and a fresh builder.
#include "mainframe/CustomMenu.h"
#include "mainframe/IconCache.h"
#include "mainframe/MainFrame.h"

#include "ClientTestProcess.h"
#include "DemoServer.h"
#include "MenuDump.h"

#include <QDir>
#include <QFile>
#include <QPainter>
#include <QTemporaryDir>
#include <QTest>

#include <nlohmann/json.hpp>

#include <memory>
#include <set>
#include <vector>

using Json = nlohmann::ordered_json;
// Lets addColumn and QFETCH carry a whole menu tree as test data. The ordered variant keeps groups
// and fields as written, so the text given to the builder has a known order.
Q_DECLARE_METATYPE(Json)

namespace {

QString U(const char* text) { return QString::fromUtf8(text); }

Json Command(const std::string& title, const std::string& page, const std::string& icon = "")
{
    return {{"menu_title", title}, {"menu_valid", "Y"}, {"menu_type", "web"}, {"menu_src", page},
            {"menu_ico", icon},    {"menu_toolbar", "N"}, {"menu_toolbar_ico", ""}, {"menu_toolbar_title", ""}};
}

Json ToolbarCommand(const std::string& title, const std::string& page, const std::string& toolbarIcon,
                    const std::string& toolbarTitle)
{
    Json entry = Command(title, page);
    entry["menu_toolbar"] = "Y";
    entry["menu_toolbar_ico"] = toolbarIcon;
    entry["menu_toolbar_title"] = toolbarTitle;
    return entry;
}

Json Folder(const std::string& title, Json children)
{
    return {{"menu_title", title}, {"menu_valid", "Y"}, {"menu_type", "dir"}, {"children", std::move(children)}};
}

Json Separator() { return {{"menu_title", ""}, {"menu_valid", "Y"}, {"menu_type", "sep"}}; }

Json With(Json entry, const std::string& name, const std::string& value)
{
    entry[name] = value;
    return entry;
}

// Joins the parts into one flat list, so the frame's own file and help entries can come from
// MenuDump between the lines a row spells out.
QStringList Lines(std::initializer_list<QStringList> parts)
{
    QStringList all;
    for (const QStringList& part : parts)
        all << part;
    return all;
}

// 32-bit pixels as stored, without any conversion.
QRgb RawPixel(const QImage& image, int x, int y) { return reinterpret_cast<const QRgb*>(image.constScanLine(y))[x]; }

} // namespace

// One server serves all cases, while init and cleanup run around each case and each data row. A
// slot ending in _data fills the table for the slot of the same name. Cases that build hand a tree
// to Build, then compare the dumped menus, the server's request log or the files in ico with what
// they expect.
class CustomMenuTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void placesEntries_data();
    void placesEntries();
    void toolbarButtons_data();
    void toolbarButtons();
    void toolbarButtonsReachTheirEntries();
    void entriesPastTheIdRangeAreLeftOutAndNoIdIsShared();
    void iconsAreFetchedOnceThenCached_data();
    void iconsAreFetchedOnceThenCached();
    void sharedFileNameGoesToFirstFetched_data();
    void sharedFileNameGoesToFirstFetched();
    void cacheFileNames_data();
    void cacheFileNames();
    void unusableIconNamesFetchAndWriteNothing_data();
    void unusableIconNamesFetchAndWriteNothing();
    void bitmapsArePremultipliedAndMenuShowsTopLeftWithBlackLeftOut();
    void toolbarIconOfAnotherSizeShowsOnlyItself();
    void largerToolbarIconStaysSharpAtOneAndAHalf();

private:
    bool Build(const Json& tree);
    QString Icon(const std::string& file) const { return QString::fromStdString(m_server->Url("/ico/" + file)); }
    std::string Url(const std::string& path) const { return m_server->Url(path); }
    QStringList RequestedPaths() const;
    // Folders are listed too, so a path part that became a directory would show up. QDir sorts by
    // name by default, which lets the cases compare against a literal list.
    QStringList CachedFiles() const { return QDir("ico").entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot); }

    std::unique_ptr<DemoServer> m_server;
    std::unique_ptr<QTemporaryDir> m_folder;
    std::unique_ptr<CMainFrame> m_frame;
    // Belongs to m_frame as its Qt parent and is deleted with it, so it has to be set anew
    // whenever the frame is replaced.
    QToolBar* m_toolBar = nullptr;
    std::unique_ptr<CCustomMenu> m_builder;
    std::vector<unsigned> m_commands;
};

void CustomMenuTest::initTestCase() { m_server = std::make_unique<DemoServer>(); }

// The working folder changes first because ico and the cache files in it are relative paths. The
// request log is cleared since the shared server still holds the requests of the case before.
void CustomMenuTest::init()
{
    m_folder = std::make_unique<QTemporaryDir>();
    QVERIFY(QDir::setCurrent(m_folder->path()));
    QVERIFY(QDir().mkdir("ico"));
    QVERIFY(m_server->Control({{"clear_requests", true}}));
    m_frame = std::make_unique<CMainFrame>();
    m_toolBar = new QToolBar(m_frame.get());
    m_builder = std::make_unique<CCustomMenu>();
    m_commands.clear();
    m_builder->SetCommandHandler([this](unsigned id) { m_commands.push_back(id); });
}

// The builder goes before the frame whose menus and toolbar it filled. The process leaves the
// folder before it is deleted, so its current directory still exists afterwards.
void CustomMenuTest::cleanup()
{
    m_builder.reset();
    m_frame.reset();
    QDir::setCurrent(QDir::tempPath());
    m_folder.reset();
}

// Parses, then fills the menus, then the toolbar; the first step that fails gives false and the
// later ones do not run.
bool CustomMenuTest::Build(const Json& tree)
{
    return m_builder->ParseMenuTree(tree.dump()) && m_builder->BuildMenus(m_frame->menuBar())
        && m_builder->BuildToolBar(m_toolBar);
}

QStringList CustomMenuTest::RequestedPaths() const
{
    QStringList paths;
    for (const DemoServer::Request& request : m_server->Requests())
        paths << QString::fromStdString(request.path);
    return paths;
}

// In a dump a line ending in > is a submenu, two spaces of indent mark each level, --- is a
// separator and the number in brackets is the command id. Ids start at 60001 and follow the tree,
// not the screen.
void CustomMenuTest::placesEntries_data()
{
    QTest::addColumn<Json>("tree");
    QTest::addColumn<QStringList>("menus");

    const std::string page = "http://127.0.0.1:1/cbs/page.php?name=x";
    // Ids go out in tree order, A 60001 to C 60003, while the display is reversed, as if each
    // entry were put above the one before it.
    QTest::newRow("file entries at the top, last first")
        << Json{{"file", {Command("A", page), Command("B", page), Command("C", page)}}}
        << Lines({{U("文件(&F) >"), "  C [60003]", "  B [60002]", "  A [60001]"}, MenuDump::FileMenuTail(),
                  {U("帮助(&H) >")}, MenuDump::HelpMenuTail()});
    // The separator takes no id: x1 and x2 have 60001 and 60002, and y1 after it continues with
    // 60003.
    QTest::newRow("func entries are top-level menus between file and help")
        << Json{{"func",
                 {Folder("X", {Command("x1", page), Command("x2", page)}),
                  Folder("Y", {Separator(), Command("y1", page)})}}}
        << Lines({{U("文件(&F) >")}, MenuDump::FileMenuTail(),
                  {"X >", "  x1 [60001]", "  x2 [60002]", "Y >", "  ---", "  y1 [60003]", U("帮助(&H) >")},
                  MenuDump::HelpMenuTail()});
    QTest::newRow("help entries at the top, other groups ignored")
        << Json{{"other", {Command("Z", page)}}, {"help", {Command("H1", page), Command("H2", page)}}}
        << Lines({{U("文件(&F) >")}, MenuDump::FileMenuTail(), {U("帮助(&H) >"), "  H2 [60002]", "  H1 [60001]"},
                  MenuDump::HelpMenuTail()});
    QTest::newRow("entries not valid or without address take no place and no id")
        << Json{{"func",
                 {Folder("F", {With(Command("a", page), "menu_valid", "N"), Command("b", ""), Command("c", page)})}}}
        << Lines({{U("文件(&F) >")}, MenuDump::FileMenuTail(), {"F >", "  c [60001]", U("帮助(&H) >")},
                  MenuDump::HelpMenuTail()});
    // Only the file group's own level is reversed: f2 stands above P, but inside P the entry p1
    // stays above Q. G, a command directly in func, shows as an empty menu without an id.
    QTest::newRow("folders nest; ids in tree order, whatever the display order")
        << Json{{"file", {Folder("P", {Command("p1", page), Folder("Q", {Command("q1", page)})}), Command("f2", page)}},
                {"func", {Command("G", page)}}}
        << Lines({{U("文件(&F) >"), "  f2 [60003]", "  P >", "    p1 [60001]", "    Q >", "      q1 [60002]"},
                  MenuDump::FileMenuTail(), {"G >", U("帮助(&H) >")}, MenuDump::HelpMenuTail()});
    QTest::newRow("captions keep characters beyond GBK")
        << Json{{"func", {Folder("表情 😀", {Command("𠀀 䶮 naïve ½", page)})}}}
        << Lines({{U("文件(&F) >")}, MenuDump::FileMenuTail(), {U("表情 😀 >"), U("  𠀀 䶮 naïve ½ [60001]"), U("帮助(&H) >")},
                  MenuDump::HelpMenuTail()});
    // A cut address would open another page: the entry is left out instead.
    QTest::newRow("an entry whose address is over its limit is left out")
        << Json{{"func", {Folder("F", {Command("long", page + "&" + std::string(4096, 'a')), Command("c", page)})}}}
        << Lines({{U("文件(&F) >")}, MenuDump::FileMenuTail(), {"F >", "  c [60001]", U("帮助(&H) >")},
                  MenuDump::HelpMenuTail()});
}

void CustomMenuTest::placesEntries()
{
    QFETCH(Json, tree);
    QFETCH(QStringList, menus);
    QVERIFY(Build(tree));
    QCOMPARE(MenuDump::Of(m_frame->menuBar()), menus);
}

// A button's id is its menu entry's id plus 2500, so gaps in the numbers tell which entries got no
// button.
void CustomMenuTest::toolbarButtons_data()
{
    QTest::addColumn<Json>("tree");
    QTest::addColumn<QStringList>("buttons");

    const std::string page = "http://127.0.0.1:1/cbs/page.php?name=x";
    const std::string icon = Url("/ico/order32.png");
    const std::string missing = Url("/ico/missing.png");
    // t1, plain and t2 are menu entries 60001, 60002 and 60003, the separator having no id, so the
    // buttons are 62501 and 62503.
    QTest::newRow("buttons of entries marked for the toolbar, separators too")
        << Json{{"func", {Folder("F", {ToolbarCommand("t1", page, icon, "录单"), Command("plain", page), Separator(),
                                       ToolbarCommand("t2", page, icon, "T2")})}}}
        << QStringList{U("录单 [62501]"), "---", "T2 [62503]"};
    QTest::newRow("a button caption keeps characters beyond GBK")
        << Json{{"func", {Folder("F", {ToolbarCommand("t", page, icon, "录单 😀")})}}} << QStringList{U("录单 😀 [62501]")};
    // The entries without icon or caption still stand in the menu as 60001 and 60002. Those
    // without an address or with the flag N take no id, so E is 60003 and its button 62503.
    QTest::newRow("a toolbar entry needs icon, caption, address and the valid flag")
        << Json{{"func", {Folder("F", {ToolbarCommand("no icon", page, "", "A"), ToolbarCommand("no caption", page, icon, ""),
                                       ToolbarCommand("no page", "", icon, "C"),
                                       With(ToolbarCommand("not valid", page, icon, "D"), "menu_valid", "N"),
                                       ToolbarCommand("ok", page, icon, "E")})}}}
        << QStringList{"E [62503]"};
    // The first separator shows, the hidden entry stops the scan, and so the second separator is
    // absent. The ignored entry uses up no id, which leaves 62501 for T.
    QTest::newRow("a separator of an ignored group shows; its entries end the scan of their list")
        << Json{{"extra", {Separator(), ToolbarCommand("hidden", page, icon, "H"), Separator()}},
                {"func", {Folder("F", {ToolbarCommand("t", page, icon, "T")})}}}
        << QStringList{"---", "T [62501]"};
    // After the failed icon neither the separator nor T3 appears, yet t3 keeps menu id 60003; the
    // entry in the next folder is therefore 60004 and its button 62504.
    QTest::newRow("an icon that cannot be fetched ends the rest of its list only")
        << Json{{"func", {Folder("F", {ToolbarCommand("t1", page, icon, "T1"), ToolbarCommand("bad", page, missing, "B"),
                                       Separator(), ToolbarCommand("t3", page, icon, "T3")}),
                          Folder("G", {ToolbarCommand("g", page, icon, "G")})}}}
        << QStringList{"T1 [62501]", "G [62504]"};
}

void CustomMenuTest::toolbarButtons()
{
    QFETCH(Json, tree);
    QFETCH(QStringList, buttons);
    QVERIFY(Build(tree));
    QCOMPARE(MenuDump::Of(m_toolBar), buttons);
    for (const QAction* button : m_toolBar->actions()) {
        if (!button->isSeparator())
            QVERIFY(!button->icon().isNull());
    }
    QCOMPARE(m_toolBar->toolButtonStyle(), Qt::ToolButtonTextUnderIcon);
}

// Follows a click from button to entry. The handler receives the id of what was triggered, 62502
// for the button, and ToolBarToCommand turns that into 60002, the id FindEntry works with.
void CustomMenuTest::toolbarButtonsReachTheirEntries()
{
    const std::string page = "http://127.0.0.1:1/cbs/page.php?name=x";
    QVERIFY(Build(Json{{"func", {Folder("F", {Command("first", page, Url("/ico/new16.png")),
                                              ToolbarCommand("second", page, Url("/ico/order32.png"), "S")})}}}));
    QAction* button = m_toolBar->findChild<QAction*>("toolbarButton62502");
    QVERIFY(button);
    QCOMPARE(m_builder->ToolBarToCommand(62502), 60002u);
    // A menu id comes back unchanged, so a handler can convert what it receives without first
    // asking whether a button sent it.
    QCOMPARE(m_builder->ToolBarToCommand(60002), 60002u);
    QCOMPARE(m_builder->FindEntry(60002)->caption, std::string("second"));
    QVERIFY(!m_builder->FindEntry(60003));

    button->trigger();
    m_frame->findChild<QAction*>("command60001")->trigger();
    QCOMPARE(m_commands, (std::vector<unsigned>{62502, 60001}));
    // A button's entry shows its menu icon through the toolbar id too.
    QVERIFY(!m_builder->MenuImage(60001).isNull());
    // The second entry has a toolbar icon but no menu icon, and the toolbar one is not used in its
    // place.
    QVERIFY(m_builder->MenuImage(62502).isNull());
    QVERIFY(m_frame->findChild<QAction*>("backAction")->icon().isNull());
}

// Menu ids run from 60001 to 62500, which is 2500 of them, and button ids start right after. Of
// 2503 entries the last three, e2501 to e2503, find no id and are left out with one warning, while
// the build itself still succeeds.
void CustomMenuTest::entriesPastTheIdRangeAreLeftOutAndNoIdIsShared()
{
    // Enough entries for every menu id and three more; the first is also a toolbar button,
    // whose id is the one the 2,501st menu entry would get.
    const std::string page = "http://127.0.0.1:1/cbs/page.php?name=";
    Json entries = Json::array({ToolbarCommand("e1", page + "1", Url("/ico/order32.png"), "T1")});
    for (int i = 2; i <= 2503; ++i)
        entries.push_back(Command("e" + std::to_string(i), page + std::to_string(i)));
    // Must be set before the build: Qt Test fails the case if the expected warning does not come.
    QTest::ignoreMessage(QtWarningMsg, "3 menu entries left out, past the last command id, from \"e2501\" on");
    QVERIFY(Build(Json{{"func", {Folder("F", entries)}}}));

    const QList<QAction*> placed = m_frame->menuBar()->actions().at(1)->menu()->actions();
    QCOMPARE(placed.size(), 2500);
    QCOMPARE(placed.last()->objectName(), QString("command62500"));
    QCOMPARE(MenuDump::Of(m_toolBar), QStringList{"T1 [62501]"});
    std::set<unsigned> ids;
    // insert reports false for an id already in the set, so an id shared by a menu entry and a
    // button fails with the name of the second action.
    for (const QAction* action : placed + m_toolBar->actions())
        QVERIFY2(ids.insert(action->data().toUInt()).second, qPrintable(action->objectName()));
    QCOMPARE(m_builder->FindEntry(62500)->caption, std::string("e2500"));
    QVERIFY(!m_builder->FindEntry(62501));

    // The toolbar button and the last menu entry each open their own entry.
    m_toolBar->findChild<QAction*>("toolbarButton62501")->trigger();
    placed.last()->trigger();
    QCOMPARE(m_commands, (std::vector<unsigned>{62501, 62500}));
    QCOMPARE(m_builder->FindEntry(m_builder->ToolBarToCommand(62501))->caption, std::string("e1"));
    QCOMPARE(m_builder->FindEntry(m_builder->ToolBarToCommand(62500))->caption, std::string("e2500"));
}

void CustomMenuTest::iconsAreFetchedOnceThenCached_data()
{
    QTest::addColumn<int>("atOnce");
    QTest::newRow("one at a time") << 1;
    QTest::newRow("several at once") << CCustomMenu::kDefaultConcurrentFetches;
}

void CustomMenuTest::iconsAreFetchedOnceThenCached()
{
    QFETCH(int, atOnce);
    m_builder->SetConcurrentFetches(atOnce);
    const std::string page = "http://127.0.0.1:1/cbs/page.php?name=x";
    // a and d share new16.png, so four entries need three requests. c has a toolbar icon alone,
    // which is why command60003 is missing from the icon check below.
    const Json tree{{"file", {Command("a", page, Url("/ico/new16.png")), Command("b", page, Url("/ico/help16.ico"))}},
                    {"func", {Folder("F", {ToolbarCommand("c", page, Url("/ico/order32.png"), "C"),
                                           Command("d", page, Url("/ico/new16.png"))})}}};
    QVERIFY(Build(tree));
    QStringList requested = RequestedPaths();
    requested.sort();
    QCOMPARE(requested, (QStringList{"/ico/help16.ico", "/ico/new16.png", "/ico/order32.png"}));
    // Menu icons are stored with the prefix s_, toolbar icons under the plain file name, so the
    // two uses of one name do not share a file.
    QCOMPARE(CachedFiles(), (QStringList{"order32.png", "s_help16.ico", "s_new16.png"}));
    for (const char* name : {"command60001", "command60002", "command60004"})
        QVERIFY2(!m_frame->findChild<QAction*>(name)->icon().isNull(), name);

    // The next start of the client finds every icon in the cache.
    QVERIFY(m_server->Control({{"clear_requests", true}}));
    m_frame = std::make_unique<CMainFrame>();
    m_toolBar = new QToolBar(m_frame.get());
    // This builder has no command handler and keeps its default number of fetches, whatever the
    // row says; the files in ico are what carries over from the first.
    m_builder = std::make_unique<CCustomMenu>();
    QVERIFY(Build(tree));
    QCOMPARE(RequestedPaths(), QStringList());
    QVERIFY(!m_frame->findChild<QAction*>("command60002")->icon().isNull());
    // The button is proof that its icon was read from the cache, as an icon that cannot be had
    // gives no button.
    QCOMPARE(MenuDump::Of(m_toolBar), QStringList{"C [62503]"});
}

// The addresses in a row all end in new16.png and so compete for the single cache file
// s_new16.png. cachedFrom names the address whose bytes should end up there.
void CustomMenuTest::sharedFileNameGoesToFirstFetched_data()
{
    QTest::addColumn<QStringList>("icons");
    QTest::addColumn<QStringList>("requests");
    QTest::addColumn<QString>("cachedFrom");

    QTest::newRow("the first address is fetched, the second never")
        << QStringList{"/ico/new16.png", "/elsewhere/new16.png"} << QStringList{"/ico/new16.png"} << "/ico/new16.png";
    QTest::newRow("a first address that fails leaves the name to the next")
        << QStringList{"/missing/new16.png", "/ico/new16.png"} << QStringList{"/missing/new16.png", "/ico/new16.png"}
        << "/ico/new16.png";
    QTest::newRow("the same address is asked once") << QStringList{"/ico/new16.png", "/ico/new16.png"}
                                                    << QStringList{"/ico/new16.png"} << "/ico/new16.png";
}

void CustomMenuTest::sharedFileNameGoesToFirstFetched()
{
    QFETCH(QStringList, icons);
    QFETCH(QStringList, requests);
    QFETCH(QString, cachedFrom);
    const std::string page = "http://127.0.0.1:1/cbs/page.php?name=x";
    Json entries = Json::array();
    for (const QString& icon : icons)
        entries.push_back(Command("e", page, Url(icon.toStdString())));
    QVERIFY(Build(Json{{"file", entries}}));
    // Compared unsorted although the builder keeps its default number of fetches: addresses with
    // the same file name have to be asked one after the other, or the second could be requested
    // before the first has succeeded.
    QCOMPARE(RequestedPaths(), requests);
    QFile cached("ico/s_new16.png");
    QVERIFY(cached.open(QIODevice::ReadOnly));
    QCOMPARE(cached.readAll(), QByteArray::fromStdString(m_server->Get(cachedFrom.toStdString()).body));
}

void CustomMenuTest::cacheFileNames_data()
{
    QTest::addColumn<QByteArray>("address"); // UTF-8
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<bool>("usable");
    QTest::newRow("last part") << QByteArray("http://h/ico/a16.png") << QByteArray("a16.png") << true;
    QTest::newRow("no slash") << QByteArray("a16.png") << QByteArray("a16.png") << true;
    QTest::newRow("ends with a slash") << QByteArray("http://h/ico/") << QByteArray() << false;
    QTest::newRow("dot") << QByteArray("http://h/.") << QByteArray(".") << false;
    QTest::newRow("dot dot") << QByteArray("http://h/..") << QByteArray("..") << false;
    QTest::newRow("backslash") << QByteArray("http://h/a\\b.png") << QByteArray("a\\b.png") << false;
    QTest::newRow("colon") << QByteArray("c:d.png") << QByteArray("c:d.png") << false;
    // 乗 ends in the backslash's byte in GBK; in UTF-8 no byte of it is one.
    QTest::newRow("characters beyond ASCII") << QByteArray("http://h/乗😀16.png") << QByteArray("乗😀16.png") << true;
}

// FileName returns what follows the last slash even when that is no usable name, as with a\b.png.
// Refusing it is left to IsUsableName, so both have to be called before a name becomes a path.
void CustomMenuTest::cacheFileNames()
{
    QFETCH(QByteArray, address);
    QFETCH(QByteArray, name);
    QFETCH(bool, usable);
    QCOMPARE(QByteArray::fromStdString(IconCache::FileName(address.toStdString())), name);
    QCOMPARE(IconCache::IsUsableName(name.toStdString()), usable);
}

void CustomMenuTest::unusableIconNamesFetchAndWriteNothing_data()
{
    QTest::addColumn<QString>("address");
    QTest::newRow("backslash") << "/ico/a\\b16.png";
    QTest::newRow("colon") << "/ico/c:d16.png";
    QTest::newRow("dot dot") << "/ico/..";
    QTest::newRow("ends with a slash") << "/ico/";
    QTest::newRow("backslash after a Chinese character") << U("/ico/\u8868\\x16.png");
}

// The bad address is used once as a menu icon and once as a toolbar icon, so both ways into the
// cache are covered.
void CustomMenuTest::unusableIconNamesFetchAndWriteNothing()
{
    QFETCH(QString, address);
    const std::string page = "http://127.0.0.1:1/cbs/page.php?name=x";
    const std::string url = Url(address.toUtf8().toStdString());
    QVERIFY(Build(Json{{"func", {Folder("F", {Command("m", page, url), ToolbarCommand("t", page, url, "T"),
                                              ToolbarCommand("after", page, Url("/ico/order32.png"), "A")})}}}));
    // Only the icon of the entry after them is fetched; it gets no button, as the entry
    // before it has no toolbar icon.
    QCOMPARE(RequestedPaths(), QStringList{"/ico/order32.png"});
    QCOMPARE(CachedFiles(), QStringList{"order32.png"});
    QVERIFY(m_frame->findChild<QAction*>("command60001")->icon().isNull());
    QVERIFY(m_builder->FindIcons(m_builder->FindEntry(60002))->largeBitmap.isNull());
    QCOMPARE(MenuDump::Of(m_toolBar), QStringList());
}

// Two rules are checked on one picture: the stored bitmap has its colours multiplied by alpha, and
// the menu shows its top-left 16×16 pixels unscaled, with black as transparent and the rest
// opaque.
void CustomMenuTest::bitmapsArePremultipliedAndMenuShowsTopLeftWithBlackLeftOut()
{
    // A cached 32×32 icon: the top-left quarter half transparent, with one black and one
    // fully transparent pixel; the other quarters in colours of their own.
    QImage picture(32, 32, QImage::Format_ARGB32);
    picture.fill(qRgba(0, 0, 255, 255));
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 16; ++x)
            picture.setPixel(x, y, qRgba(201, 100, 3, 128));
    }
    picture.setPixel(0, 0, qRgba(0, 0, 0, 255));
    picture.setPixel(1, 0, qRgba(255, 255, 255, 0));
    // s_half.png is the cache name of half.png as a menu icon, so the build finds it and asks the
    // server for nothing.
    QVERIFY(picture.save("ico/s_half.png"));

    const std::string page = "http://127.0.0.1:1/cbs/page.php?name=x";
    QVERIFY(Build(Json{{"file", {Command("h", page, Url("/ico/half.png"))}}}));
    QCOMPARE(RequestedPaths(), QStringList());

    // Read raw below, as QImage::pixel turns the values of a premultiplied format back into plain
    // ones. The half-transparent pixel shows the rounding: 201 × 128 / 255 is 100.9 and becomes
    // 100, 3 × 128 / 255 is 1.5 and becomes 1.
    const QImage& bitmap = m_builder->FindIcons(m_builder->FindEntry(60001))->smallBitmap;
    QCOMPARE(bitmap.size(), QSize(32, 32));
    // Each colour × alpha / 255, rounded down.
    QCOMPARE(RawPixel(bitmap, 5, 5), qRgba(100, 50, 1, 128));
    // Multiplied by alpha 0, white turns into black, so the menu rule for black also leaves this
    // pixel out.
    QCOMPARE(RawPixel(bitmap, 1, 0), qRgba(0, 0, 0, 0));
    QCOMPARE(RawPixel(bitmap, 20, 20), qRgba(0, 0, 255, 255));

    const QIcon icon = m_frame->findChild<QAction*>("command60001")->icon();
    QCOMPARE(icon.availableSizes(), QList<QSize>{QSize(16, 16)});
    const QImage shown = icon.pixmap(16, 16).toImage().convertToFormat(QImage::Format_ARGB32);
    QCOMPARE(shown.pixel(0, 0), qRgba(0, 0, 0, 0));
    QCOMPARE(shown.pixel(1, 0), qRgba(0, 0, 0, 0));
    QCOMPARE(shown.pixel(5, 5), qRgba(100, 50, 1, 255));
    // The last pixel still has the quarter's colour; scaling 32 pixels down to 16 would have put
    // the blue of the bottom-right quarter here.
    QCOMPARE(shown.pixel(15, 15), qRgba(100, 50, 1, 255));
}

// The 16-pixel icon comes first, so a size or picture carried over from it would show in the
// 32-pixel button after it.
void CustomMenuTest::toolbarIconOfAnotherSizeShowsOnlyItself()
{
    const std::string page = "http://127.0.0.1:1/cbs/page.php?name=x";
    QVERIFY(Build(Json{{"func", {Folder("F", {ToolbarCommand("small", page, Url("/ico/new16.png"), "S"),
                                              ToolbarCommand("large", page, Url("/ico/order32.png"), "L")})}}}));
    QCOMPARE(MenuDump::Of(m_toolBar), (QStringList{"S [62501]", "L [62502]"}));
    const QImage own = IconCache::LoadBitmap("ico/order32.png").convertToFormat(QImage::Format_ARGB32);
    const QImage shown = m_toolBar->findChild<QAction*>("toolbarButton62502")
                             ->icon()
                             .pixmap(32, 32)
                             .toImage()
                             .convertToFormat(QImage::Format_ARGB32);
    QCOMPARE(shown, own);
}

// A 96×96 icon of 2×2 squares at a scale of 1.5: its 48 device pixels drawn down from
// its own pixels keep the squares as single black and white pixels, where 32 pixels drawn
// up would show grey.
void CustomMenuTest::largerToolbarIconStaysSharpAtOneAndAHalf()
{
    QImage picture(96, 96, QImage::Format_ARGB32);
    for (int y = 0; y < 96; ++y) {
        for (int x = 0; x < 96; ++x)
            picture.setPixel(x, y, (x / 2 + y / 2) % 2 ? qRgba(0, 0, 0, 255) : qRgba(255, 255, 255, 255));
    }
    QVERIFY(picture.save("ico/fine96.png"));
    const std::string page = "http://127.0.0.1:1/cbs/page.php?name=x";
    QVERIFY(Build(Json{{"func", {Folder("T", {ToolbarCommand("fine", page, Url("/ico/fine96.png"), "F")})}}}));
    QCOMPARE(MenuDump::Of(m_toolBar), QStringList{"F [62501]"});
    const QIcon icon = m_toolBar->findChild<QAction*>("toolbarButton62501")->icon();

    // The size is in logical pixels: 32 × 1.5 gives 48 device pixels, half of 96, so each 2×2
    // square shrinks to one pixel of a single colour, black where x + y is odd.
    const QImage atOneAndAHalf = icon.pixmap(QSize(32, 32), 1.5).toImage().convertToFormat(QImage::Format_ARGB32);
    QCOMPARE(atOneAndAHalf.size(), QSize(48, 48));
    for (int y = 0; y < 48; ++y) {
        for (int x = 0; x < 48; ++x)
            QCOMPARE(atOneAndAHalf.pixel(x, y), (x + y) % 2 ? qRgba(0, 0, 0, 255) : qRgba(255, 255, 255, 255));
    }
    // At 100 % the whole icon too, drawn down to 32 pixels.
    const QImage atOne = icon.pixmap(QSize(32, 32), 1.0).toImage().convertToFormat(QImage::Format_ARGB32);
    // 96 to 32 pixels is three to one, which mixes neighbouring squares, so the expected picture
    // is computed rather than written as a pattern.
    QCOMPARE(atOne, IconCache::LoadBitmap("ico/fine96.png")
                        .scaled(32, 32, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                        .convertToFormat(QImage::Format_ARGB32));
}

VELMO_GUI_TEST(CustomMenuTest);
#include "CustomMenuTest.moc"
