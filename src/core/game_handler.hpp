// A finish zone: a trigger volume where an escaping target ends its run. Any
// mission's target that reaches it loses the running mission; the suicide
// bomber explodes there.
#pragma once

#include "platform/object/component.hpp"

class GameHandler : public zv::Component {
  ZV_COMPONENT(GameHandler)
 public:
  static zv::Ref<GameHandler> instance;  // the finish zone that started last

  bool targetnotdestroy = false;  // a target reached this zone

  void start() override;
  void onTriggerEnter(zv::Collider& other) override;
  // What a touch by `other` does, by its tag.
  void touchedBy(zv::GameObject& other);
};
