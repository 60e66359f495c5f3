// A bystander of the crowd.
#pragma once

#include "platform/object/component.hpp"
#include "platform/object/prefab.hpp"

class Audience : public zv::Component {
  ZV_COMPONENT(Audience)
 public:
  static zv::Ref<Audience> instance;  // the bystander that started last

  // The blast effect; the finish zone also uses it when the bomber arrives.
  zv::PrefabRef explosion;
};
