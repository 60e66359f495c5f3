/*
 * Answers where a graphic lies and whether it can be seen, by looking up through its parent
 * objects. The base class draws nothing; a derived class overrides draw().
 */
#include "platform/ui/graphic.hpp"

#include "platform/object/register.hpp"
#include "platform/ui/canvas.hpp"
#include "platform/ui/rect_transform.hpp"

ZV_REGISTER_AS(zv::Graphic, "Graphic") {
  b.field("raycastTarget", &zv::Graphic::raycastTarget);
  b.op("SetAlpha", &zv::Graphic::setAlpha);
  // An energy bar or a bullet icon is shown by its image's enabled flag.
  b.property<bool>(
      "enabled", [](const zv::Graphic& g) { return g.enabled(); }, [](zv::Graphic& g, bool on) { g.setEnabled(on); });
}

namespace zv {

Canvas* Graphic::canvas() const { return getComponentInParent<Canvas>(); }
RectTransform* Graphic::rectTransform() const { return getComponent<RectTransform>(); }
Rect Graphic::screenRect() const { return uiScreenRect(gameObject()); }
Rect Graphic::canvasRect() const { return uiCanvasRect(gameObject()); }

bool Graphic::visible() const {
  if (!isActiveAndEnabled()) return false;
  bool any = false;
  // Climbs to the root instead of stopping at the nearest canvas, so one disabled canvas anywhere
  // above hides the graphic. With no canvas on the way up the result is false.
  for (const GameObject* g = &gameObject(); g; g = g->parent())
    if (Canvas* c = g->getComponent<Canvas>()) {
      if (!c->enabled()) return false;
      any = true;
    }
  return any;
}

void Graphic::draw(UiDrawContext&, const Rect&, const Color&) const {}

}  // namespace zv
