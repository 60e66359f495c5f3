// Markers that only say what a scene object is; none of them acts.
#pragma once

#include <vector>

#include "platform/object/component.hpp"

class ChasingAud_L4 : public zv::Component {
  ZV_COMPONENT(ChasingAud_L4)
};

class BlastPoint : public zv::Component {
  ZV_COMPONENT(BlastPoint)
};

class A_1 : public zv::Component {
  ZV_COMPONENT(A_1)
};

class alert : public zv::Component {
  ZV_COMPONENT(alert)
};

class TargetPatrols : public zv::Component {
  ZV_COMPONENT(TargetPatrols)
 public:
  static zv::Ref<TargetPatrols> instance;  // nothing sets it
  std::vector<zv::Ref<zv::GameObject>> targetpatrols;
};
