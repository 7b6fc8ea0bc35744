/*
 * Keeps the open panels in one static vector, last entry on top, with the Escape fallback in a
 * static beside it. Entries hold a Ref to their component, and the queries, Push, Remove and
 * CloseTopmost first drop those whose Ref has become null, so a destroyed panel needs no call of
 * its own.
 */
#include "game/ui/PanelStack.h"

#include "engine/core/Object.h"

#include <algorithm>
#include <utility>

namespace game {

namespace {

struct OpenPanel {
    engine::Ref<engine::Component> panel;
    PanelStack::CloseAction close;
};

std::vector<OpenPanel>& Panels() {
    static std::vector<OpenPanel> panels;
    return panels;
}

std::function<void()>& Fallback() {
    static std::function<void()> fallback;
    return fallback;
}

// Drops the entries whose component is gone.
void Prune() {
    auto& panels = Panels();
    panels.erase(std::remove_if(panels.begin(), panels.end(), [](const OpenPanel& p) { return !p.panel.Get(); }),
                 panels.end());
}

}  // namespace

void PanelStack::Push(engine::Component& panel, CloseAction close) {
    // Keeps one entry per panel: with A, B open, pushing A gives B, A, and the new close action
    // replaces the old.
    Remove(panel);
    Panels().push_back(OpenPanel{engine::Ref<engine::Component>(&panel), std::move(close)});
}

void PanelStack::Remove(const engine::Component& panel) {
    auto& panels = Panels();
    panels.erase(std::remove_if(panels.begin(), panels.end(),
                                [&](const OpenPanel& p) { return !p.panel.Get() || p.panel.Get() == &panel; }),
                 panels.end());
}

bool PanelStack::IsOpen(const engine::Component& panel) {
    Prune();
    for (const OpenPanel& p : Panels()) {
        if (p.panel.Get() == &panel) return true;
    }
    return false;
}

bool PanelStack::AnyOpen() {
    Prune();
    return !Panels().empty();
}

std::vector<std::string> PanelStack::OpenNames() {
    Prune();
    std::vector<std::string> names;
    // Get() is not null here because Prune has just run.
    for (const OpenPanel& p : Panels()) names.emplace_back(p.panel.Get()->TypeName());
    return names;
}

bool PanelStack::CloseTopmost() {
    Prune();
    auto& panels = Panels();
    if (panels.empty()) return false;
    // A copy, because the close action may itself call Push or Remove and change the vector.
    OpenPanel top = panels.back();
    // Taken off first, so a close action that does not remove its panel cannot loop.
    panels.pop_back();
    // A panel without a close action still leaves the stack and counts as closed.
    if (top.close) top.close();
    return true;
}

void PanelStack::SetEscapeFallback(std::function<void()> fallback) { Fallback() = std::move(fallback); }

bool PanelStack::HandleEscape() {
    if (CloseTopmost()) return true;
    if (Fallback()) {
        Fallback()();
        return true;
    }
    return false;
}

void PanelStack::Clear() {
    Panels().clear();
    Fallback() = nullptr;
}

}  // namespace game
