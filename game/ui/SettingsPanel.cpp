/*
 * Builds the settings panel's widgets once and lets each row step one setting. A click on "<" or
 * ">" reaches Change with the row and -1 or +1; Change edits a copy of the current record, hands
 * it to GameSettings and refreshes every value text from there. The panel keeps no setting itself,
 * only references to its widgets. The row number ties the labels, the widgets and the Row values
 * together, so their orders must agree.
 */
#include "game/ui/SettingsPanel.h"

#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "game/ui/ButtonAnimation.h"
#include "game/ui/GameSettings.h"
#include "game/ui/PanelStack.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iterator>

// The rows are made in code rather than in each scene: both scenes show the same panel, and
// a setting added here shows in both at once.

namespace game {

namespace {

constexpr float RowHeight = 82;
constexpr float PanelWidth = 1200;
constexpr float PanelHeight = 1000;

// In the order of the Row values, since Build uses one index for both. A row without a label here
// would leave a null pointer to be turned into a std::string.
const char* const RowLabels[SettingsPanel::RowCount] = {
    "鼠标灵敏度", "反转视角", "触屏视角灵敏度", "主音量", "音效音量", "窗口模式", "分辨率", "帧率上限", "显示帧时间",
};

struct Resolution {
    int width;
    int height;
};
// The buttons step through this list in order and wrap at its ends; the first entry is also where
// a size not listed here lands.
constexpr Resolution Resolutions[] = {{1280, 720}, {1600, 900}, {1920, 1080}, {2560, 1440}};
// 0 stands for no cap and is shown as "不限".
constexpr int FrameRateCaps[] = {30, 60, 0};

// Creates a child with a RectTransform. With equal anchors `size` is the rectangle's own size;
// with anchors spread apart it is added to the span between them.
engine::GameObject* NewRect(engine::Transform& parent, const char* name, engine::Vector2 anchorMin, engine::Vector2 anchorMax,
                            engine::Vector2 position, engine::Vector2 size) {
    engine::GameObject* g = engine::World::Current().CreateGameObject(name, &parent);
    auto* rect = g->AddComponent<engine::RectTransform>();
    rect->SetAnchors(anchorMin, anchorMax);
    rect->SetAnchoredPosition(position);
    rect->SetSizeDelta(size);
    return g;
}

engine::Text* AddText(engine::GameObject& g, const std::string& text, float size, engine::TextAnchor alignment) {
    auto* t = g.AddComponent<engine::Text>();
    t->SetText(text);
    t->fontSize = size;
    t->alignment = alignment;
    t->horizontalOverflow = engine::HorizontalWrapMode::Overflow;
    // Keeps the label from catching the pointer meant for the button it lies on.
    t->raycastTarget = false;
    return t;
}

engine::Button* AddButton(engine::Transform& parent, const char* name, engine::Vector2 position, engine::Vector2 size,
                          const std::string& label, const engine::Color& color) {
    engine::GameObject* g = NewRect(parent, name, {0.5f, 0.5f}, {0.5f, 0.5f}, position, size);
    auto* image = g->AddComponent<engine::Image>();
    image->SetColor(color);
    auto* button = g->AddComponent<engine::Button>();
    g->AddComponent<ButtonAnimation>();
    // Anchors from corner to corner with a zero size delta make the label exactly fill the button.
    engine::GameObject* text = NewRect(g->GetTransform(), "Label", {0, 0}, {1, 1}, {0, 0}, {0, 0});
    AddText(*text, label, 48, engine::TextAnchor::MiddleCenter);
    return button;
}

// Rounds to a whole multiple of `step`, so repeated clicks don't pile up float error and an odd
// value joins the grid: 0.34 with step 0.1 goes up to 0.4 and down to 0.2. Clamping comes last, so
// the limits hold even if they lie off the grid. `step` must not be 0.
float Step(float value, float step, int direction, float min, float max) {
    const float next = std::round((value + step * static_cast<float>(direction)) / step) * step;
    return std::clamp(next, min, max);
}

// Gives the index of the first match, or -1, which callers must handle before using it as an
// index.
template <class T, std::size_t N, class Same>
int IndexOf(const T (&list)[N], Same same) {
    for (std::size_t i = 0; i < N; ++i) {
        if (same(list[i])) return static_cast<int>(i);
    }
    return -1;
}

// The added `count` is needed because % keeps the sign in C++: for 4 entries, index 0 and
// direction -1 give -1, then 3. Index 3 and direction +1 give 0.
int Wrap(int index, int direction, int count) { return ((index + direction) % count + count) % count; }

std::string OnOff(bool on) { return on ? "开" : "关"; }

std::string Number(float value, const char* format) {
    char text[32];
    // The size limit cuts a longer result to 31 characters and keeps the terminating zero.
    std::snprintf(text, sizeof text, format, static_cast<double>(value));
    return text;
}

}  // namespace

void SettingsPanel::OnCreate() { Build(); }

void SettingsPanel::Build() {
    // A second call would create another box on top of the first.
    if (_built) return;
    _built = true;
    engine::Transform& root = GetTransform();
    engine::GameObject* box = NewRect(root, "Box", {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {PanelWidth, PanelHeight});
    box->AddComponent<engine::Image>()->SetColor({0.1f, 0.13f, 0.11f, 0.96f});
    engine::Transform& t = box->GetTransform();
    AddText(*NewRect(t, "Title", {0.5f, 1}, {0.5f, 1}, {0, -70}, {800, 90}), "设置", 64, engine::TextAnchor::MiddleCenter);

    // Measured from the box's centre: the first row is at 330 and each next one 82 lower, so the
    // ninth is at -326. The close button is centred at -420 and 100 high, so a tenth row at -408
    // would overlap it; a new row needs a taller panel or a smaller RowHeight.
    const float top = PanelHeight * 0.5f - 170;
    for (int i = 0; i < RowCount; ++i) {
        const float y = top - RowHeight * static_cast<float>(i);
        AddText(*NewRect(t, "Label", {0.5f, 0.5f}, {0.5f, 0.5f}, {-300, y}, {500, RowHeight}), RowLabels[i], 42,
                engine::TextAnchor::MiddleLeft);
        RowWidgets& row = _rows[static_cast<std::size_t>(i)];
        // Starts empty and is filled by Refresh. Its 300 width around x 260 spans 110 to 410, just
        // the gap between the two 80-wide buttons at 70 and 450.
        row.value = AddText(*NewRect(t, "Value", {0.5f, 0.5f}, {0.5f, 0.5f}, {260, y}, {300, RowHeight}), "", 42,
                            engine::TextAnchor::MiddleCenter);
        // A copy for the callbacks, which run long after the loop's index is gone.
        const Row r = static_cast<Row>(i);
        engine::Button* less = AddButton(t, "Less", {70, y}, {80, 66}, "<", {0.25f, 0.32f, 0.28f, 1});
        engine::Button* more = AddButton(t, "More", {450, y}, {80, 66}, ">", {0.25f, 0.32f, 0.28f, 1});
        less->onClick.Add(std::function<void()>([this, r] { Change(r, -1); }));
        more->onClick.Add(std::function<void()>([this, r] { Change(r, +1); }));
        row.less = less;
        row.more = more;
    }
    engine::Button* close = AddButton(t, "Close", {0, -PanelHeight * 0.5f + 80}, {360, 100}, "关闭", {0.55f, 0.3f, 0.15f, 1});
    close->onClick.Add(this, &SettingsPanel::Close);
    _close = close;
    Refresh();
}

void SettingsPanel::OnEnable() {
    PanelStack::Push(*this, [this] { Close(); });
    // The settings may have changed while the panel was hidden, so the texts are read again each
    // time it shows.
    Refresh();
}

void SettingsPanel::OnDisable() { PanelStack::Remove(*this); }

void SettingsPanel::Close() { GetGameObject().SetActive(false); }

void SettingsPanel::Change(Row row, int direction) {
    // A copy: nothing takes effect until the finished record goes to Set at the end.
    SettingsRecord s = GameSettings::Current();
    switch (row) {
        case Row::MouseSensitivity:
            s.mouseSensitivity = Step(s.mouseSensitivity, 0.1f, direction, SettingsRecord::MinSensitivity, SettingsRecord::MaxSensitivity);
            break;
        // A setting with two states just flips, so both buttons do the same.
        case Row::InvertLook: s.invertLook = !s.invertLook; break;
        case Row::TouchLookSensitivity:
            s.touchLookSensitivity =
                Step(s.touchLookSensitivity, 0.1f, direction, SettingsRecord::MinSensitivity, SettingsRecord::MaxSensitivity);
            break;
        case Row::MasterVolume: s.masterVolume = Step(s.masterVolume, 0.1f, direction, 0, 1); break;
        case Row::EffectsVolume: s.effectsVolume = Step(s.effectsVolume, 0.1f, direction, 0, 1); break;
        case Row::WindowMode:
            s.windowMode = s.windowMode == SettingsWindowMode::Windowed ? SettingsWindowMode::FullscreenDesktop
                                                                        : SettingsWindowMode::Windowed;
            break;
        case Row::Resolution: {
            const int count = static_cast<int>(std::size(Resolutions));
            int i = IndexOf(Resolutions, [&](const Resolution& r) {
                return r.width == s.resolutionWidth && r.height == s.resolutionHeight;
            });
            // A size missing from the list goes to the first entry in either direction. From 1920
            // × 1080, ">" gives 2560 × 1440 and another ">" wraps to 1280 × 720.
            i = i < 0 ? 0 : Wrap(i, direction, count);
            s.resolutionWidth = Resolutions[i].width;
            s.resolutionHeight = Resolutions[i].height;
            break;
        }
        case Row::FrameRateCap: {
            const int count = static_cast<int>(std::size(FrameRateCaps));
            int i = IndexOf(FrameRateCaps, [&](int cap) { return cap == s.frameRateCap; });
            // Going up runs 30, 60, no cap, then 30 again; an unlisted cap becomes 30.
            s.frameRateCap = FrameRateCaps[i < 0 ? 0 : Wrap(i, direction, count)];
            break;
        }
        case Row::ShowFrameTime: s.showFrameTime = !s.showFrameTime; break;
    }
    GameSettings::Set(s);
    // Comes after Set, because ValueText reads the stored record and not the local copy.
    Refresh();
}

std::string SettingsPanel::ValueText(Row row) const {
    const SettingsRecord& s = GameSettings::Current();
    switch (row) {
        case Row::MouseSensitivity: return Number(s.mouseSensitivity, "%.1f");
        case Row::InvertLook: return OnOff(s.invertLook);
        case Row::TouchLookSensitivity: return Number(s.touchLookSensitivity, "%.1f");
        // Volumes are held from 0 to 1 and shown as percent, so 0.7 reads "70%"; the doubled %
        // prints one sign.
        case Row::MasterVolume: return Number(s.masterVolume * 100.0f, "%.0f%%");
        case Row::EffectsVolume: return Number(s.effectsVolume * 100.0f, "%.0f%%");
        case Row::WindowMode: return s.windowMode == SettingsWindowMode::Windowed ? "窗口" : "全屏";
        case Row::Resolution: return std::to_string(s.resolutionWidth) + "×" + std::to_string(s.resolutionHeight);
        case Row::FrameRateCap: return s.frameRateCap == 0 ? "不限" : std::to_string(s.frameRateCap);
        case Row::ShowFrameTime: return OnOff(s.showFrameTime);
    }
    // Reached only by a value outside the cases above, which then shows as empty text.
    return {};
}

// Rewrites every row, not just the changed one, so the texts also follow any adjustment made to
// the record elsewhere.
void SettingsPanel::Refresh() {
    for (int i = 0; i < RowCount; ++i) {
        if (engine::Text* value = _rows[static_cast<std::size_t>(i)].value.Get()) value->SetText(ValueText(static_cast<Row>(i)));
    }
}

}  // namespace game
