/*
 * The show and label helpers compare before they write, so repeating a call every frame changes
 * nothing once the state is right. The layer and row helpers write on each call.
 */
#include "core/screen_helpers.hpp"

#include "platform/ui/button.hpp"
#include "platform/ui/canvas.hpp"
#include "platform/ui/image.hpp"
#include "platform/ui/text.hpp"

void show(const zv::Ref<zv::GameObject>& obj, bool on) {
  if (zv::GameObject* g = obj.get(); g && g->activeSelf() != on) g->setActive(on);
}

void showButton(const zv::Ref<zv::Button>& b, bool on) {
  if (zv::Button* btn = b.get(); btn && btn->gameObject().activeSelf() != on) btn->gameObject().setActive(on);
}

void setText(const zv::Ref<zv::Text>& label, std::string_view text) {
  // Labels are set every frame with what they mostly already say.
  if (zv::Text* t = label.get(); t && t->text != text) t->text.assign(text);
}

void setUiLayer(zv::GameObject* obj, bool on) {
  if (!obj) return;
  if (zv::Canvas* c = obj->getComponent<zv::Canvas>()) c->setEnabled(on);
}

// The row's own length also ends the loop: with `last` 4 and three children, the images of 0, 1
// and 2 go.
void hideRowImages(zv::GameObject* row, int last) {
  if (!row) return;
  for (int i = 0; i <= last && i < static_cast<int>(row->childCount()); ++i)
    if (zv::Image* img = row->child(static_cast<size_t>(i))->getComponent<zv::Image>()) img->setEnabled(false);
}
