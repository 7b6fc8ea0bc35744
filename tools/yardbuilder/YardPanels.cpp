// The panels of the play screen, on a canvas above the HUD and the controls: the journal with
// its HUD button and four pages (the yard's areas, the ability upgrades, the tools, how to
// play), the banner that names a cleared area and the free-upgrade panel that follows it. The
// canvas also carries the desktop's panel rule (Escape, the cursor while a panel is open).
//
// Laid out on the 1920 × 1080 reference canvas. Every panel that opens over the yard has a
// backdrop that catches pointers, so a click on or beside it never reaches the yard.

#include "tools/yardbuilder/YardBuilder.h"

#include "tools/yardbuilder/FieldValues.h"

#include <array>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <utility>

namespace yardbuilder {

namespace {

using engine::JsonValue;
using engine::Vector2;

// Points as fractions of the parent, x from the left and y from the bottom. Offsets from TopLeft
// therefore go down with negative y: the journal button at {36, -140} sits 36 in and 140 down. A
// UiRect below lists lower anchor, upper anchor, pivot, offset and size; where the anchors differ,
// the size is added to the parent's.
const Vector2 Middle{0.5f, 0.5f};
const Vector2 TopLeft{0, 1};
const Vector2 Left{0, 0.5f};
const Vector2 Right{1, 0.5f};

// The panels' colours.
JsonValue PanelColor() { return Color(0.09f, 0.12f, 0.1f, 1); }
// Each call builds a new value, so the helpers in AddPanels can take a colour by value and move it
// into the component's fields.
JsonValue RowColor() { return Color(0.16f, 0.2f, 0.17f, 1); }
JsonValue Ink() { return Color(0.96f, 0.97f, 0.93f, 1); }
JsonValue Muted() { return Color(0.74f, 0.8f, 0.72f, 1); }
JsonValue Gold() { return Color(1.0f, 0.85f, 0.32f, 1); }
JsonValue ButtonGreen() { return Color(0.3f, 0.62f, 0.3f, 1); }

// The abilities as the upgrade table lists them, with the pips of the largest table.
constexpr std::array<const char*, 9> Abilities = {"ContinuesCollect", "CollectTime",    "CollectLeafCount",
                                                  "RakeLength",       "RakeRadius",     "RakeStrength",
                                                  "BlowerStrength",   "BlowerRadius",   "BlowerAccuracy"};
// Labels for Abilities, matched by index: entry 3 names RakeLength. An ability added, removed or
// moved in one array needs the same change in the other.
constexpr std::array<const char*, 9> AbilityNames = {"连续拾取", "拾取速度", "单次拾取", "耙子长度", "耙子宽度",
                                                     "耙子力度", "吹风力度", "吹风范围", "吹风精度"};
// Every upgrade row gets this many pips, whatever its ability's own number of levels. Eight is
// also what fits: the last one spans 542 to 572 in the row and the price starts at 592.
constexpr int Pips = 8;

// The type is the key handed to the tools page's component and also part of the row's object name;
// the other two are only shown to the player.
struct ToolLine {
    const char* type;
    const char* name;
    const char* use;
};
// The order here is the order of the rows. The bag sizes 200 and 500 are plain text, so a change
// to the real capacities must be repeated by hand.
constexpr std::array<ToolLine, 4> Tools = {{{"Rake", "耙子", "把落叶沿着耙子耙到一起"},
                                            {"MediumLeafBag", "中号落叶袋", "一次能装 200 片落叶"},
                                            {"HighLeafBag", "大号落叶袋", "一次能装 500 片落叶"},
                                            {"ChuiYeJi", "吹叶机", "把落叶吹成一堆"}}};

// The tips page: how a round of play goes, in the game's own words.
constexpr std::array<std::pair<const char*, const char*>, 5> Tips = {{
    {"拾取", "用准星对准落叶，点击鼠标左键（手机上按拾取键）把落叶拾到手里，手里能拿的数量有上限。"},
    {"扔进垃圾桶", "走到垃圾桶前看向它，按住 Q（或丢弃键）把手里的落叶扔进去，每片落叶都能换金币。"},
    {"耙子", "买下耙子后切换到耙子模式，按住耙地键把前面的落叶耙到一起，再一起拾取。"},
    {"打包落叶袋", "清扫完车库后获得打包能力：把装满的落叶打包成落叶袋，扛到垃圾桶扔掉。"},
    {"升级", "金币可以在日志的升级页购买能力；金币不够时可以看视频免费升级。每清扫完一个区域还能免费升级一项能力。"},
}};

}  // namespace

// Builds the whole canvas in memory and hands it to the scene roots at the very end. Within each
// part the child objects come first and the component that drives them last, because its fields
// hold references taken from those children with Ref().
void YardBuilder::AddPanels(std::vector<std::unique_ptr<SceneObject>>& roots) {
    auto canvas = NewObject("Panels");
    canvas->AddComponent("RectTransform");
    // Sits between the pause button's canvas at 15 and the pause menu's at 30, so these panels
    // cover the former and are covered by the latter.
    canvas->AddComponent("Canvas", Fields({{"sortOrder", 20}}));
    // The same scaling as the two pause canvases, so a position means the same on all of them and
    // their parts can be placed against each other.
    canvas->AddComponent("CanvasScaler", Fields({{"uiScaleMode", "ScaleWithScreenSize"},
                                                 {"referenceResolution", JsonValue::Array{1920, 1080}},
                                                 {"matchWidthOrHeight", 0.5}}));
    canvas->AddComponent("PanelCursorRule");

    // The return type is spelled out because a deduced one would drop the reference and return a
    // copy of the object. Labels never catch pointers, so a click on a button's text reaches the
    // button's image underneath.
    const auto text = [this](SceneObject& parent, const std::string& name, const UiRect& rect, const std::string& value,
                             float size, const char* alignment, JsonValue color) -> SceneObject& {
        SceneObject& o = AddRect(parent, name, rect);
        o.AddComponent("Text", Fields({{"text", value},
                                       {"fontSize", size},
                                       {"alignment", alignment},
                                       {"color", std::move(color)},
                                       {"raycastTarget", false}}));
        return o;
    };
    // Plain coloured areas let pointers through unless asked otherwise; only the free-upgrade
    // panel's backdrop and window ask for it.
    const auto box = [this](SceneObject& parent, const std::string& name, const UiRect& rect, JsonValue color,
                            bool catchesPointers = false) -> SceneObject& {
        SceneObject& o = AddRect(parent, name, rect);
        o.AddComponent("Image", Fields({{"color", std::move(color)}, {"raycastTarget", catchesPointers}}));
        return o;
    };
    // Captures by reference because it calls the text helper above, which is fine as the lambda is
    // used only inside this function. Unlike box, it doesn't turn off raycastTarget: the image is
    // what receives the click.
    const auto button = [&](SceneObject& parent, const std::string& name, const UiRect& rect, JsonValue color,
                            const std::string& label, float size) -> SceneObject& {
        SceneObject& o = AddRect(parent, name, rect);
        o.AddComponent("Image", Fields({{"color", std::move(color)}}));
        o.AddComponent("Button");
        text(o, "Label", {{0, 0}, {1, 1}, Middle, {0, 0}, {0, 0}}, label, size, "MiddleCenter", Ink());
        return o;
    };
    // "视频" on a small red tag: the step is offered for a reward video.
    const auto videoTag = [&](SceneObject& parent, const UiRect& rect) -> SceneObject& {
        // Neither the tag nor its label catches pointers, so where the tag overlaps its button a
        // click still goes to the button.
        SceneObject& tag = box(parent, "VideoIcon", rect, Color(0.86f, 0.27f, 0.22f, 1));
        text(tag, "Label", {{0, 0}, {1, 1}, Middle, {0, 0}, {0, 0}}, "▶视频", 24, "MiddleCenter", Ink());
        return tag;
    };

    // ---- the journal's HUD button, under the coin counter
    SceneObject& journalButton =
        button(*canvas, "JournalButton", {TopLeft, TopLeft, TopLeft, {36, -140}, {220, 76}}, Color(0.05f, 0.07f, 0.06f, 0.72f),
               "日志 (J)", 38);

    // ---- the journal
    SceneObject& journal = AddRect(*canvas, "Journal", {{0, 0}, {1, 1}, Middle, {0, 0}, {-80, -60}});
    journal.AddComponent("Image", Fields({{"color", PanelColor()}}));
    // The journal starts hidden through its group instead of being deactivated. With alpha at 0 it
    // would still cover nearly the whole screen, so blocksRaycasts and interactable must be off
    // too, or the unseen panel would take the clicks.
    journal.AddComponent("CanvasGroup", Fields({{"alpha", 0}, {"blocksRaycasts", false}, {"interactable", false}}));
    text(journal, "Title", {TopLeft, TopLeft, TopLeft, {48, -28}, {400, 80}}, "日志", 60, "MiddleLeft", Gold());
    SceneObject& close = button(journal, "CloseButton", {{1, 1}, {1, 1}, {1, 1}, {-36, -32}, {180, 72}},
                                Color(0.55f, 0.22f, 0.18f, 1), "关闭", 36);

    // The first string of each pair is written as "type" for both the tab and its page, which is
    // how the two are matched. The blocks below pick their page by position, page[0] to page[3],
    // so reordering the tabs means changing those indices as well.
    const std::array<std::pair<const char*, const char*>, 4> tabs = {
        {{"Main", "区域"}, {"Upgrade", "升级"}, {"Favorite", "工具"}, {"Tips", "玩法"}}};
    JsonValue toogles = JsonValue::MakeArray();
    JsonValue pages = JsonValue::MakeArray();
    // On the reference canvas the journal is 1840 by 1020, which leaves 1744 by 784 for the pages.
    // Moved down by 70, the area starts 188 below the journal's top, clear of the tabs that end at
    // 106, and stops 48 above its bottom.
    SceneObject& content = box(journal, "Pages", {{0, 0}, {1, 1}, Middle, {0, -70}, {-96, -236}}, Color(0, 0, 0, 0.18f));
    std::array<SceneObject*, 4> page{};
    for (std::size_t i = 0; i < tabs.size(); ++i) {
        // Tabs start at 480, 730, 980 and 1230. The last ends at 1460, short of the close button
        // at 1624; a fifth would end at 1710 and run into it.
        const float x = 480 + 250 * static_cast<float>(i);
        SceneObject& tab = button(journal, std::string("Tab") + tabs[i].first, {TopLeft, TopLeft, TopLeft, {x, -30}, {230, 76}},
                                  Color(0.22f, 0.28f, 0.23f, 1), tabs[i].second, 36);
        // A strip 8 high along the tab's lower edge, handed over as the tab's selection mark.
        SceneObject& selected = box(tab, "Selected", {{0, 0}, {1, 0}, {0.5f, 0}, {0, 0}, {0, 8}}, Gold());
        toogles.Push(Fields({{"type", tabs[i].first}, {"selectToogle", selected.Ref()}}));
        SceneObject& p = AddRect(content, std::string("Page") + tabs[i].first, {{0, 0}, {1, 1}, Middle, {0, 0}, {0, 0}});
        // Only the first page starts active, so the pages don't lie on top of each other when the
        // journal first opens.
        p.SetActive(i == 0);
        // The pointers are used after more objects have been added to the tree, so this relies on
        // objects keeping their address once created.
        page[i] = &p;
        pages.Push(Fields({{"type", tabs[i].first}, {"toogleButton", tab.Ref()}, {"journal", p.Ref()}}));
    }

    // Main: the areas in clearing order.
    {
        SceneObject& p = *page[0];
        JsonValue rows = JsonValue::MakeArray();
        text(p, "Heading", {TopLeft, {1, 1}, TopLeft, {40, -20}, {-80, 56}}, "院子里的区域按顺序清扫，清扫完一个区域获得奖励并解锁下一个。",
             32, "MiddleLeft", Muted());
        const std::vector<AreaPlan>& areas = Areas();
        for (std::size_t i = 0; i < areas.size(); ++i) {
            // Rows are 84 high and 96 apart. Seven end at 752 and fit the 784 of the page; an
            // eighth would end at 848, below its edge.
            const float y = -92 - 96 * static_cast<float>(i);
            SceneObject& row = box(p, "Area" + areas[i].area, {TopLeft, {1, 1}, TopLeft, {40, y}, {-80, 84}}, RowColor());
            // "--" stands until JournalAreaListUI puts in the real text; the name, progress and
            // reward texts are all passed to it by reference below.
            SceneObject& name = text(row, "Name", {Left, Left, Left, {24, 0}, {260, 60}}, "--", 38, "MiddleLeft", Ink());
            SceneObject& bar = box(row, "Bar", {Left, Left, Left, {300, 0}, {460, 18}}, Color(1, 1, 1, 0.12f));
            // The fill covers the whole bar and is drawn as a horizontally filled image, so
            // progress is shown by changing fillAmount from 0 towards 1 and not by resizing the
            // object.
            SceneObject& fill = AddRect(bar, "Fill", {{0, 0}, {1, 1}, Middle, {0, 0}, {0, 0}});
            fill.AddComponent("Image", Fields({{"color", Color(0.47f, 0.8f, 0.33f, 1)},
                                               {"type", "Filled"},
                                               {"fillMethod", "Horizontal"},
                                               {"fillAmount", 0},
                                               {"raycastTarget", false}}));
            SceneObject& progress = text(row, "Progress", {Left, Left, Left, {790, 0}, {300, 60}}, "--", 32, "MiddleLeft", Ink());
            SceneObject& reward = text(row, "Reward", {Right, Right, Right, {-24, 0}, {520, 60}}, "", 32, "MiddleRight", Gold());
            // The area's own key goes with its row, so the component can find the row by area and
            // doesn't depend on the row's position.
            rows.Push(Fields({{"area", areas[i].area},
                              {"nameText", name.Ref()},
                              {"progressText", progress.Ref()},
                              {"progressFill", fill.Ref()},
                              {"rewardText", reward.Ref()}}));
        }
        p.AddComponent("JournalAreaListUI", Fields({{"rows", std::move(rows)}}));
    }

    // Upgrades: a row per ability on the left, the detail view on the right.
    {
        SceneObject& p = *page[1];
        JsonValue infos = JsonValue::MakeArray();
        // Fixed to the right edge, 560 wide with a margin of 24. The 632 taken off each row's
        // width below is the same 560 plus three gaps of 24: left of the rows, between rows and
        // detail, and right of the detail. Change one and the other has to follow.
        SceneObject& detail = box(p, "Detail", {{1, 0}, {1, 1}, {1, 0.5f}, {-24, 0}, {560, -40}}, RowColor());
        for (std::size_t i = 0; i < Abilities.size(); ++i) {
            // Nine rows, 84 apart and 76 high, end at 764 of the page's 784. There is no room for
            // a tenth without tightening the spacing.
            const float y = -16 - 84 * static_cast<float>(i);
            SceneObject& row = box(p, std::string("Rank") + Abilities[i], {TopLeft, {1, 1}, TopLeft, {24, y}, {-632, 76}}, RowColor());
            // The name doubles as the detail view's icon button for this ability.
            SceneObject& icon = AddRect(row, "Name", {Left, Left, Left, {12, 0}, {230, 64}});
            // This image is what makes the name clickable, since the label on top of it doesn't
            // catch pointers.
            icon.AddComponent("Image", Fields({{"color", Color(0, 0, 0, 0.25f)}}));
            icon.AddComponent("Button");
            text(icon, "Label", {{0, 0}, {1, 1}, Middle, {12, 0}, {-24, 0}}, AbilityNames[i], 34, "MiddleLeft", Ink());
            // Gathered over the whole loop and given to the detail view after it, so one component
            // there knows the name button of every ability.
            infos.Push(Fields({{"rankType", Abilities[i]}, {"iconButton", icon.Ref()}}));

            JsonValue pips = JsonValue::MakeArray();
            for (int k = 0; k < Pips; ++k) {
                SceneObject& pip = AddRect(row, "Pip" + std::to_string(k),
                                           {Left, Left, Left, {262 + 40 * static_cast<float>(k), 0}, {30, 30}});
                pip.AddComponent("Image", Fields({{"sprite", "ui/circle"}, {"color", Color(1, 1, 1, 0.2f)}, {"raycastTarget", false}}));
                // The gold circle lies exactly over the dim one. RankUI gets a reference to it, so
                // a level is marked by showing or hiding this child while the dim circle stays as
                // the empty slot.
                SceneObject& on = AddRect(pip, "Active", {{0, 0}, {1, 1}, Middle, {0, 0}, {0, 0}});
                on.AddComponent("Image", Fields({{"sprite", "ui/circle"}, {"color", Gold()}, {"raycastTarget", false}}));
                pip.AddComponent("RankUI", Fields({{"activeRankImage", on.Ref()}}));
                // The order of this list is the order from left to right, so entry 0 is the first
                // pip.
                pips.Push(pip.Ref());
            }
            SceneObject& price = text(row, "Price", {Left, Left, Left, {592, 0}, {250, 60}}, "$--", 36, "MiddleLeft", Gold());
            SceneObject& up = button(row, "UpgradeButton", {Right, Right, Right, {-12, 0}, {220, 62}}, ButtonGreen(), "升级", 34);
            // Centred near the button's upper left corner: at an offset of 8 and a width of 96 it
            // reaches 40 out to the left of the button.
            SceneObject& video = videoTag(up, {{0, 1}, {0, 1}, {0.5f, 0.5f}, {8, -4}, {96, 34}});
            // The row refers to itself as rankItemImage, as box has already put the background
            // image on it. The pips are moved in here, which is why their list is made anew for
            // each row.
            row.AddComponent("RankItem", Fields({{"rankItemNeedCoinText", price.Ref()},
                                                 {"rankItemImage", row.Ref()},
                                                 {"videoIcon", video.Ref()},
                                                 {"upgradeButton", up.Ref()},
                                                 {"canBuyColor", Color(0.3f, 0.46f, 0.3f, 1)},
                                                 {"dontBuyColor", Color(0.3f, 0.3f, 0.3f, 1)},
                                                 {"rankItems", std::move(pips)},
                                                 {"rankType", Abilities[i]}}));
        }
        SceneObject& coins = text(detail, "Coins", {TopLeft, {1, 1}, TopLeft, {28, -20}, {-56, 64}}, "$0.00", 48, "MiddleLeft", Gold());
        SceneObject& name = text(detail, "Name", {TopLeft, {1, 1}, TopLeft, {28, -110}, {-56, 64}}, "--", 46, "MiddleLeft", Ink());
        SceneObject& description = AddRect(detail, "Description", {TopLeft, {1, 1}, TopLeft, {28, -184}, {-56, 150}});
        // Written out instead of using the text helper, which has no way to set the line spacing.
        description.AddComponent("Text", Fields({{"text", ""},
                                                 {"fontSize", 32},
                                                 {"alignment", "UpperLeft"},
                                                 {"color", Muted()},
                                                 {"lineSpacing", 1.2},
                                                 {"raycastTarget", false}}));
        SceneObject& valueName =
            text(detail, "UpgradeName", {TopLeft, {1, 1}, TopLeft, {28, -350}, {-56, 56}}, "--", 34, "MiddleLeft", Ink());
        // The old value, the arrow and the new value stand side by side: 28 to 228, 228 to 308 and
        // 308 to 528, within the detail's width of 560.
        SceneObject& pre = text(detail, "PreValue", {TopLeft, TopLeft, TopLeft, {28, -420}, {200, 72}}, "--", 48, "MiddleLeft", Ink());
        SceneObject& arrow = text(detail, "Arrow", {TopLeft, TopLeft, TopLeft, {228, -420}, {80, 72}}, "→", 48, "MiddleCenter", Muted());
        SceneObject& next = text(detail, "NextValue", {TopLeft, TopLeft, TopLeft, {308, -420}, {220, 72}}, "--", 48, "MiddleLeft",
                                 Color(0.56f, 0.95f, 0.44f, 1));
        text(detail, "Hint", {{0, 0}, {1, 0}, {0.5f, 0}, {0, 28}, {-56, 100}}, "点击左侧能力名称查看详情；金币不足时可看视频免费升级。", 28,
             "LowerLeft", Muted());
        // Added after the loop because it takes the finished list of name buttons, and moving that
        // list leaves it empty.
        detail.AddComponent("RankItemInfoUI", Fields({{"coinText", coins.Ref()},
                                                      {"rankName", name.Ref()},
                                                      {"rankDescription", description.Ref()},
                                                      {"upgradeName", valueName.Ref()},
                                                      {"upgradeValue", next.Ref()},
                                                      {"preValue", pre.Ref()},
                                                      {"arrowObject", arrow.Ref()},
                                                      {"rankInfos", std::move(infos)}}));
    }

    // Favourites: the tools of the yard and whether they are owned.
    {
        SceneObject& p = *page[2];
        JsonValue rows = JsonValue::MakeArray();
        text(p, "Heading", {TopLeft, {1, 1}, TopLeft, {40, -20}, {-80, 56}}, "工具放在院子里，走过去看向它就能购买。", 32, "MiddleLeft", Muted());
        for (std::size_t i = 0; i < Tools.size(); ++i) {
            // Rows are 96 high and 112 apart, so the four tools end at 524 and the page has room
            // for two more.
            const float y = -92 - 112 * static_cast<float>(i);
            SceneObject& row = box(p, std::string("Tool") + Tools[i].type, {TopLeft, {1, 1}, TopLeft, {40, y}, {-80, 96}}, RowColor());
            text(row, "Name", {Left, Left, Left, {24, 0}, {300, 64}}, Tools[i].name, 40, "MiddleLeft", Ink());
            text(row, "Use", {Left, Left, Left, {340, 0}, {800, 64}}, Tools[i].use, 32, "MiddleLeft", Muted());
            // The mark has the same rectangle as the state text created after it, so it serves as
            // a green background to that text. It starts hidden to match the text's initial "未拥有"
            // (not owned).
            SceneObject& owned = box(row, "OwnedMark", {Right, Right, Right, {-24, 0}, {200, 64}}, ButtonGreen());
            owned.SetActive(false);
            SceneObject& state = text(row, "State", {Right, Right, Right, {-24, 0}, {200, 64}}, "未拥有", 34, "MiddleCenter", Ink());
            rows.Push(Fields({{"toolType", Tools[i].type}, {"stateText", state.Ref()}, {"ownedObject", owned.Ref()}}));
        }
        p.AddComponent("JournalToolListUI", Fields({{"rows", std::move(rows)}}));
    }

    // Tips: how to play.
    {
        SceneObject& p = *page[3];
        for (std::size_t i = 0; i < Tips.size(); ++i) {
            // Five tips, 152 apart and 140 high, end at 772 of 784. A sixth would fall below the
            // page.
            const float y = -24 - 152 * static_cast<float>(i);
            SceneObject& row = box(p, "Tip" + std::to_string(i), {TopLeft, {1, 1}, TopLeft, {40, y}, {-80, 140}}, RowColor());
            text(row, "Title", {TopLeft, TopLeft, TopLeft, {24, -12}, {360, 52}}, Tips[i].first, 38, "MiddleLeft", Gold());
            // Starts 62 down and is 74 high, so it ends 4 above the row's lower edge. That is room
            // for two lines at size 30; a longer tip needs a taller row and wider spacing.
            SceneObject& body = AddRect(row, "Body", {TopLeft, {1, 1}, TopLeft, {24, -62}, {-48, 74}});
            body.AddComponent("Text", Fields({{"text", Tips[i].second},
                                              {"fontSize", 30},
                                              {"alignment", "UpperLeft"},
                                              {"color", Ink()},
                                              {"raycastTarget", false}}));
        }
    }

    // Comes after all the pages, since it takes over both lists collected with the tabs. The
    // journal is its own canvas group here, and its HUD button is both the opener and the one
    // entry in needClosedPanel. hiddenOffset is larger than either side of the reference canvas.
    journal.AddComponent("JournalPanelUI", Fields({{"journalCanvasGroup", journal.Ref()},
                                                   {"toogleList", std::move(toogles)},
                                                   {"journalList", std::move(pages)},
                                                   {"openButton", journalButton.Ref()},
                                                   {"closeButton", close.Ref()},
                                                   {"needClosedPanel", JsonValue::Array{journalButton.Ref()}},
                                                   {"hiddenOffset", 2000}}));

    // ---- the free-upgrade panel of a cleared area, below the banner that names the area
    {
        // The holder has no image and carries the component, while everything visible is in its
        // child. Hiding that child therefore leaves the component's own object active.
        SceneObject& holder = AddRect(*canvas, "AreaCompletedUpgrade", {{0, 0}, {1, 1}, Middle, {0, 0}, {0, 0}});
        SceneObject& panel = box(holder, "Panel", {{0, 0}, {1, 1}, Middle, {0, 0}, {0, 0}}, Color(0, 0, 0, 0.55f), true);
        // Lowered by 80 so that it starts 170 below the top of the screen. The banner ends at 130,
        // which leaves 40 between them; the window's lower edge is then only 10 from the bottom of
        // the screen.
        SceneObject& window = box(panel, "Window", {Middle, Middle, Middle, {0, -80}, {1400, 900}}, PanelColor(), true);
        SceneObject& title = text(window, "Title", {TopLeft, {1, 1}, TopLeft, {40, -16}, {-80, 70}}, "", 56, "MiddleCenter", Gold());
        SceneObject& areaName = text(window, "AreaName", {TopLeft, TopLeft, TopLeft, {40, -92}, {420, 48}}, "", 36, "MiddleLeft", Ink());
        SceneObject& nextArea = text(window, "NextArea", {{1, 1}, {1, 1}, {1, 1}, {-40, -92}, {820, 48}}, "", 36, "MiddleRight", Ink());
        SceneObject& reward = text(window, "Reward", {TopLeft, {1, 1}, TopLeft, {40, -142}, {-80, 44}}, "", 34, "MiddleCenter", Gold());
        text(window, "Offer", {TopLeft, {1, 1}, TopLeft, {40, -188}, {-80, 36}}, "选择一项能力免费升级，或看视频全部升级", 28, "MiddleCenter", Muted());
        // 504 is nine steps of 56, the itemSpacing given to the component below, so there is a
        // place for each of the nine abilities. The area ends at 736, just above the state line at
        // 744.
        SceneObject& rows = AddRect(window, "Rows", {TopLeft, {1, 1}, TopLeft, {40, -232}, {-80, 504}});
        // Lies across the middle of the row area and is passed on as emptyObject, the message for
        // when there is nothing to list.
        SceneObject& empty = box(window, "Empty", {Middle, Middle, Middle, {0, 20}, {900, 120}}, RowColor());
        text(empty, "Label", {{0, 0}, {1, 1}, Middle, {0, 0}, {-40, 0}}, "继续清扫赚取金币，买下工具后还能升级更多能力", 32, "MiddleCenter", Muted());
        SceneObject& state =
            text(window, "State", {{0, 0}, {1, 0}, {0.5f, 0}, {0, 112}, {-80, 44}}, "", 34, "MiddleCenter", Color(0.56f, 0.95f, 0.44f, 1));
        // The two buttons are 400 wide with centres 220 to each side of the middle, which leaves a
        // gap of 40 between them.
        SceneObject& selectAll = button(window, "SelectAllButton", {{0.5f, 0}, {0.5f, 0}, {0.5f, 0}, {-220, 20}, {400, 76}},
                                        Color(0.78f, 0.45f, 0.16f, 1), "全部升级", 36);
        videoTag(selectAll, {{0, 1}, {0, 1}, {0.5f, 0.5f}, {10, -4}, {96, 34}});
        SceneObject& proceed = button(window, "ContinueButton", {{0.5f, 0}, {0.5f, 0}, {0.5f, 0}, {220, 20}, {400, 76}}, ButtonGreen(),
                                      "继续", 36);

        // The row every candidate is copied from; it stays hidden itself.
        SceneObject& item = box(window, "ItemTemplate", {TopLeft, {1, 1}, TopLeft, {0, 0}, {0, 52}}, RowColor());
        item.SetActive(false);
        SceneObject& itemIcon = AddRect(item, "Icon", {Left, Left, Left, {10, 0}, {44, 44}});
        // No sprite is set here, as it differs per ability; preserveAspect keeps one that isn't
        // square from being stretched to 44 by 44.
        itemIcon.AddComponent("Image", Fields({{"preserveAspect", true}, {"raycastTarget", false}}));
        SceneObject& itemName = text(item, "Name", {Left, Left, Left, {68, 0}, {200, 52}}, "--", 30, "MiddleLeft", Ink());
        SceneObject& itemDescription = text(item, "Description", {Left, Left, Left, {272, 0}, {470, 52}}, "", 26, "MiddleLeft", Muted());
        SceneObject& itemLevel = text(item, "Level", {Left, Left, Left, {750, 0}, {130, 52}}, "--", 28, "MiddleLeft", Ink());
        SceneObject& itemCurrent = text(item, "Current", {Left, Left, Left, {880, 0}, {90, 52}}, "--", 28, "MiddleRight", Ink());
        text(item, "Arrow", {Left, Left, Left, {970, 0}, {40, 52}}, "→", 28, "MiddleCenter", Muted());
        SceneObject& itemNext =
            text(item, "Next", {Left, Left, Left, {1010, 0}, {110, 52}}, "--", 28, "MiddleLeft", Color(0.56f, 0.95f, 0.44f, 1));
        SceneObject& itemButton = button(item, "UpgradeButton", {Right, Right, Right, {-8, 0}, {170, 44}}, ButtonGreen(), "免费升级", 28);
        item.AddComponent("LeafAreaFreeUpgradeItemUI", Fields({{"iconImage", itemIcon.Ref()},
                                                               {"nameText", itemName.Ref()},
                                                               {"descriptionText", itemDescription.Ref()},
                                                               {"levelText", itemLevel.Ref()},
                                                               {"currentValueText", itemCurrent.Ref()},
                                                               {"nextValueText", itemNext.Ref()},
                                                               {"upgradeButton", itemButton.Ref()}}));

        JsonValue icons = JsonValue::MakeArray();
        // Sprites for the first three abilities only, matched by rankType and not by position. The
        // strings must be spelled as in Abilities.
        const std::array<std::pair<const char*, const char*>, 3> handIcons = {
            {{"ContinuesCollect", "ui/icon_collect"}, {"CollectTime", "sprites/rewards/sprint"}, {"CollectLeafCount", "sprites/rewards/bag"}}};
        for (const auto& [type, sprite] : handIcons) icons.Push(Fields({{"rankType", type}, {"icon", sprite}}));
        // itemSpacing must stay above the template's height of 52, or neighbouring rows would
        // overlap. If it grows, the row area has to grow too to hold nine.
        holder.AddComponent("LeafAreaCompletedUpgradeUI", Fields({{"panelObject", panel.Ref()},
                                                                  {"titleText", title.Ref()},
                                                                  {"areaNameText", areaName.Ref()},
                                                                  {"nextAreaText", nextArea.Ref()},
                                                                  {"rewardMessageText", reward.Ref()},
                                                                  {"stateText", state.Ref()},
                                                                  {"itemRoot", rows.Ref()},
                                                                  {"itemPrefab", item.Ref()},
                                                                  {"emptyObject", empty.Ref()},
                                                                  {"continueButton", proceed.Ref()},
                                                                  {"selectAllButton", selectAll.Ref()},
                                                                  {"iconInfos", std::move(icons)},
                                                                  {"itemSpacing", 56}}));
    }

    // ---- the banner naming a cleared area, at the top of the screen between the coin counter
    //      and the area display
    {
        SceneObject& holder = AddRect(*canvas, "AreaCompletedTip", {{0, 0}, {1, 1}, Middle, {0, 0}, {0, 0}});
        // Centred and 640 wide, so it covers 640 to 1280 of the reference width and leaves the
        // corners to the HUD.
        SceneObject& banner = AddRect(holder, "Banner", {{0.5f, 1}, {0.5f, 1}, {0.5f, 1}, {0, -30}, {640, 100}});
        // Starts invisible through the group while the object stays active. Neither the group nor
        // the image takes pointers, so the banner doesn't get in the way of a click even while it
        // is showing.
        banner.AddComponent("CanvasGroup", Fields({{"alpha", 0}, {"blocksRaycasts", false}, {"interactable", false}}));
        banner.AddComponent("Image", Fields({{"color", Color(0.12f, 0.3f, 0.14f, 0.88f)}, {"raycastTarget", false}}));
        SceneObject& message = text(banner, "Message", {{0, 0}, {1, 1}, Middle, {0, 0}, {-40, 0}}, "", 46, "MiddleCenter", Gold());
        // The same object fills three fields, because it is at once the thing to show, the
        // rectangle to place and the group to fade.
        holder.AddComponent("LeafAreaCompletedTipUI", Fields({{"tipObject", banner.Ref()},
                                                              {"tipRect", banner.Ref()},
                                                              {"canvasGroup", banner.Ref()},
                                                              {"tipText", message.Ref()}}));
    }

    // Has to be the last step: the move leaves the local pointer empty, and everything above adds
    // to the canvas through it.
    roots.push_back(std::move(canvas));
}

}  // namespace yardbuilder
