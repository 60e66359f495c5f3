/*
 * Builds ready-made UI object trees out of RectTransform, Image, Text and control components.
 * Apart from canvas(), which makes a root, the builders go through child(), which creates the
 * object under its parent and applies the layout before anything else is added. Larger pieces are
 * put together from smaller ones: a button is a panel with a text child, while a slider and a
 * toggle build their parts first and then point the control component at them.
 */
#include "platform/ui/ui_factory.hpp"

#include "platform/object/world.hpp"

namespace zv::ui {

// Overwrites all five placement fields, so nothing set on the transform earlier survives.
void Layout::applyTo(RectTransform& rt) const {
  rt.anchorMin = anchorMin;
  rt.anchorMax = anchorMax;
  rt.pivot = pivot;
  rt.anchoredPosition = position;
  rt.sizeDelta = size;
}

namespace {

GameObject& child(GameObject& parent, const std::string& name, const Layout& layout) {
  GameObject& g = parent.world().create(name, &parent);
  layout.applyTo(g.addComponent<RectTransform>());
  return g;
}

}  // namespace

GameObject& canvas(World& world, const std::string& name, int sortingOrder) {
  GameObject& g = world.create(name);
  g.addComponent<RectTransform>();
  g.addComponent<Canvas>().sortingOrder = sortingOrder;
  return g;
}

GameObject& group(GameObject& parent, const std::string& name, const Layout& layout) {
  return child(parent, name, layout);
}

// Returns the object rather than its Image, so callers such as button() can add components and
// children to it.
GameObject& panel(GameObject& parent, const std::string& name, const Layout& layout, Color color, float radius) {
  GameObject& g = child(parent, name, layout);
  Image& img = g.addComponent<Image>();
  img.sprite = Sprite::rounded(radius);
  img.color = color;
  return g;
}

Image& image(GameObject& parent, const std::string& name, const Layout& layout, const Sprite& sprite, Color color) {
  GameObject& g = child(parent, name, layout);
  Image& img = g.addComponent<Image>();
  img.sprite = sprite;
  img.color = color;
  return img;
}

Text& text(GameObject& parent, const std::string& name, const Layout& layout, const std::string& s, int fontSize,
           TextAnchor alignment, Color color, bool bold) {
  GameObject& g = child(parent, name, layout);
  Text& t = g.addComponent<Text>();
  t.text = s;
  t.fontSize = fontSize;
  t.alignment = alignment;
  t.color = color;
  t.bold = bold;
  return t;
}

Button& button(GameObject& parent, const std::string& name, const Layout& layout, const std::string& label,
               Color color, int fontSize) {
  GameObject& g = panel(parent, name, layout, color, 16.0f);
  Button& b = g.addComponent<Button>();
  // The label is inset by 10 at the sides and 4 above and below: a 260x80 button leaves it 240x72.
  text(g, "Text", Layout::fill({10.0f, 4.0f}, {10.0f, 4.0f}), label, fontSize, TextAnchor::MiddleCenter,
       palette::text, true);
  return b;
}

Button& iconButton(GameObject& parent, const std::string& name, const Layout& layout, const Sprite& icon,
                   Color color) {
  // The picture and the button share one object, so the icon's own rect is the button's rect.
  Image& img = image(parent, name, layout, icon, color);
  return img.gameObject().addComponent<Button>();
}

Slider& slider(GameObject& parent, const std::string& name, const Layout& layout, float minValue, float maxValue,
               float value, bool wholeNumbers, Color fill) {
  GameObject& g = child(parent, name, layout);
  // The track is thinner than the slider so the handle stands out; the whole
  // slider rect still takes the touch.
  Image& hit = g.addComponent<Image>();
  hit.color = palette::clear;
  panel(g, "Background", Layout{{0.0f, 0.3f}, {1.0f, 0.7f}, {0.5f, 0.5f}, {0.0f, 0.0f}, {0.0f, 0.0f}},
        palette::panelLight, 10.0f);
  GameObject& fillArea =
      group(g, "Fill Area", Layout{{0.0f, 0.3f}, {1.0f, 0.7f}, {0.5f, 0.5f}, {0.0f, 0.0f}, {0.0f, 0.0f}});
  Image& fillImg = image(fillArea, "Fill", Layout::fill(), Sprite::rounded(10.0f), fill);
  // The handle is as wide as the slider is high. A stretched layout can have a height of zero or
  // less here, since size is then relative to the parent, so 40 is used instead.
  float handle = layout.size.y > 0.0f ? layout.size.y : 40.0f;
  // The area is inset by half a handle at each end, because the handle is centred on its anchor.
  // In a 300x60 slider the area runs from 30 to 270, and a handle at its left edge covers 0 to 60,
  // still inside the slider.
  GameObject& slideArea = group(g, "Handle Slide Area", Layout::fill({handle * 0.5f, 0.0f}, {handle * 0.5f, 0.0f}));
  Image& handleImg = image(slideArea, "Handle", Layout{{0.0f, 0.0f}, {0.0f, 1.0f}, {0.5f, 0.5f}, {0.0f, 0.0f},
                                                      {handle, 0.0f}},
                           Sprite::of(SpriteShape::Circle), palette::text);
  Slider& s = g.addComponent<Slider>();
  s.minValue = minValue;
  s.maxValue = maxValue;
  s.wholeNumbers = wholeNumbers;
  s.value = value;
  s.fillRect = fillImg.getComponent<RectTransform>();
  s.handleRect = handleImg.getComponent<RectTransform>();
  // The target graphic is the visible handle, not the transparent image that takes the touch.
  s.targetGraphic = &handleImg;
  return s;
}

Toggle& toggle(GameObject& parent, const std::string& name, const Layout& layout, const std::string& label,
               bool isOn) {
  GameObject& g = child(parent, name, layout);
  Image& hit = g.addComponent<Image>();
  hit.color = palette::clear;
  // The box is a square as high as the toggle, or 48 when the layout gives no positive height. The
  // label starts 14 units past it: a height of 60 puts the label at 74.
  float side = layout.size.y > 0.0f ? layout.size.y : 48.0f;
  GameObject& bg = panel(g, "Background", Layout{{0.0f, 0.5f}, {0.0f, 0.5f}, {0.0f, 0.5f}, {0.0f, 0.0f},
                                                 {side, side}},
                         palette::panelLight, 10.0f);
  Image& mark = image(bg, "Checkmark", Layout::fill({6.0f, 6.0f}, {6.0f, 6.0f}), Sprite::of(SpriteShape::Check),
                      palette::accent);
  text(g, "Label", Layout::fill({side + 14.0f, 0.0f}, {0.0f, 0.0f}), label, 28, TextAnchor::MiddleLeft);
  Toggle& t = g.addComponent<Toggle>();
  t.isOn = isOn;
  // The tick is the toggle's graphic, while the box behind it is the target graphic.
  t.graphic = &mark;
  t.targetGraphic = bg.getComponent<Image>();
  return t;
}

GameObject& energyRow(GameObject& parent, const std::string& name, const Layout& layout) {
  GameObject& row = child(parent, name, layout);
  for (int i = 0; i < 10; ++i) {
    // Each bar is anchored to its own tenth of the row, so the bars stretch with it. The width of
    // -6 takes 3 units off either side: a 400 wide row has cells of 40, bars of 34 and gaps of 6.
    float a = i / 10.0f, b = (i + 1) / 10.0f;
    image(row, std::to_string(i), Layout{{a, 0.0f}, {b, 1.0f}, {0.5f, 0.5f}, {0.0f, 0.0f}, {-6.0f, 0.0f}},
          Sprite::of(SpriteShape::EnergyBar), palette::energy);
  }
  return row;
}

}  // namespace zv::ui
