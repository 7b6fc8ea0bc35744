/*
 * Hands each of the engine's own widget classes to the ComponentTypes registry in one call. The
 * function keeps no state of its own, and a widget class missing from its list is not registered
 * by it.
 */
#include "engine/ui/UiComponents.h"

#include "engine/core/ComponentTypes.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"

namespace engine {

void RegisterUiComponentTypes() {
    ComponentTypes::Register<RectTransform>();
    ComponentTypes::Register<Canvas>();
    ComponentTypes::Register<CanvasScaler>();
    ComponentTypes::Register<CanvasGroup>();
    ComponentTypes::Register<Image>();
    ComponentTypes::Register<Text>();
    ComponentTypes::Register<Button>();
    ComponentTypes::Register<Slider>();
}

}  // namespace engine
