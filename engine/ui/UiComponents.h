#pragma once

namespace engine {

// Registers the UI component classes (RectTransform, Canvas, CanvasScaler, CanvasGroup,
// Image, Text, Button, Slider) by name, so scene files and templates can name them.
void RegisterUiComponentTypes();

}  // namespace engine
