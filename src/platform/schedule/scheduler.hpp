// Delayed calls of registered operations (once, or repeating at a rate) and
// timed sequences, all in game time and all tied to their component: when it
// is destroyed they end.
//
// A once-call of an operation that is already waiting on the same component
// is folded into the waiting one: the first call still comes due at its own
// time, and a behaviour that asks again on every frame while the game is
// frozen cannot make the queue grow without bound. invokeAnother keeps a call
// of its own for every request instead, folding only a request that would come
// due at exactly the moment of one already waiting (the game frozen, or asked
// twice in one frame): such calls could not be told apart.
#pragma once

#include <memory>
#include <queue>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/object/ref.hpp"
#include "platform/object/value.hpp"
#include "platform/schedule/task.hpp"

namespace zv {

class Component;
class GameObject;
class Log;
struct OpInfo;

class Scheduler {
 public:
  explicit Scheduler(Log& log) : log_(log) {}
  ~Scheduler();

  // `now` is the current game time; a name the class does not register logs
  // an error and returns false.
  bool invoke(Component& target, std::string_view op, double now, float delay, Value arg = {});
  bool invokeAnother(Component& target, std::string_view op, double now, float delay);
  bool invokeRepeating(Component& target, std::string_view op, double now, float firstDelay, float rate);
  void cancel(const Component& target);
  void cancel(const Component& target, std::string_view op);
  bool isInvoking(const Component& target, std::string_view op) const;
  size_t pendingCalls() const { return heap_.size(); }

  void start(Component& owner, Task task, double now, double realNow);
  void stopAll(const Component& owner);
  void stopAllOn(const GameObject& obj);
  size_t runningSequences() const { return tasks_.size(); }

  // Runs the calls and sequences due at game time `now` (loop step 5).
  void run(double now, double realNow);
  void clear();

 private:
  struct Call {
    Ref<Component> target;
    const Component* key;
    const OpInfo* op;
    std::string name;
    Value arg;
    double due;
    float rate;  // < 0: once
    unsigned long seq;
    bool cancelled = false;
  };
  struct Later {
    bool operator()(const std::shared_ptr<Call>& a, const std::shared_ptr<Call>& b) const {
      return a->due != b->due ? a->due > b->due : a->seq > b->seq;
    }
  };
  struct Running {
    Ref<Component> owner;
    Ref<GameObject> object;
    const Component* key;
    Task::Handle handle;
    double resumeAt;
    bool realTime;
    long frame;  // runs completed when it last suspended
    bool stopped = false;  // stopped from inside its own run: ends when that run returns
  };
  const OpInfo* findOp(Component& target, std::string_view op);
  void push(Component& target, const OpInfo* info, std::string_view op, Value arg, double due, float rate);
  void index(const std::shared_ptr<Call>& c);
  void unindex(const Call& c);
  void resumeTask(Running& r, double now, double realNow);
  // Ends a sequence's handle, unless that sequence is running right now (it
  // stopped itself, or its object was destroyed from inside it): destroying a
  // running coroutine would pull its frame from under it.
  void release(Running& r);

  Log& log_;
  std::priority_queue<std::shared_ptr<Call>, std::vector<std::shared_ptr<Call>>, Later> heap_;
  std::unordered_multimap<const Component*, std::weak_ptr<Call>> byTarget_;
  std::vector<Running> tasks_;
  std::vector<Running*> resuming_;  // sequences inside resume(), innermost last
  unsigned long seq_ = 0;
  long frame_ = 0;  // runs completed
};

}  // namespace zv
