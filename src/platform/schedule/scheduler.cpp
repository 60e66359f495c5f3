/*
 * Runs delayed calls and coroutine sequences when their time comes. Calls are owned by a heap
 * ordered by due time, while byTarget_ holds weak entries that find them by component; cancelling
 * one only marks it, and run drops it when it reaches the top. Waiting sequences sit in tasks_,
 * and those executing at the moment are listed in resuming_, so that stopping one from inside
 * itself takes effect when it next suspends.
 */
#include "platform/schedule/scheduler.hpp"

#include "platform/log/log.hpp"
#include "platform/object/game_object.hpp"

namespace zv {

// Game time is a sum of float frame steps, so a call due after 0.1 s of
// 0.02-s frames lands a hair past the fifth frame's time; without a little
// slack it would run a whole frame late.
static constexpr double kDueSlack = 1e-5;

Scheduler::~Scheduler() { clear(); }

void Scheduler::index(const std::shared_ptr<Call>& c) { byTarget_.emplace(c->key, c); }

void Scheduler::unindex(const Call& c) {
  auto [b, e] = byTarget_.equal_range(c.key);
  for (auto it = b; it != e;) {
    auto sp = it->second.lock();
    if (!sp || sp.get() == &c) it = byTarget_.erase(it);
    else ++it;
  }
}

const OpInfo* Scheduler::findOp(Component& target, std::string_view op) {
  const OpInfo* info = target.classInfo().findOp(op);
  if (!info)
    log_.error("Trying to invoke method " + target.classInfo().name + "." + std::string(op) +
               " couldn't be called: no such operation is registered.");
  return info;
}

void Scheduler::push(Component& target, const OpInfo* info, std::string_view op, Value arg, double due, float rate) {
  auto c = std::make_shared<Call>(Call{Ref<Component>(&target), &target, info, std::string(op), std::move(arg), due,
                                       rate, seq_++});
  heap_.push(c);
  index(c);
}

// A folded request keeps the waiting call's argument as well as its time: asked at 1.0 and again
// at 1.5 with a delay of 2, it runs once at 3.0 with the first argument.
bool Scheduler::invoke(Component& target, std::string_view op, double now, float delay, Value arg) {
  const OpInfo* info = findOp(target, op);
  if (!info) return false;
  auto [b, e] = byTarget_.equal_range(&target);
  for (auto it = b; it != e; ++it) {
    auto c = it->second.lock();
    // The key is a bare address, so the Ref check rules out a call left by a gone component that
    // stood at the same place.
    if (c && !c->cancelled && c->op == info && c->rate < 0.0f && c->target.get() == &target) return true;
  }
  push(target, info, op, std::move(arg), now + std::max(0.0f, delay), -1.0f);
  return true;
}

bool Scheduler::invokeAnother(Component& target, std::string_view op, double now, float delay) {
  const OpInfo* info = findOp(target, op);
  if (!info) return false;
  const double due = now + std::max(0.0f, delay);
  auto [b, e] = byTarget_.equal_range(&target);
  for (auto it = b; it != e; ++it) {
    auto c = it->second.lock();
    if (c && !c->cancelled && c->op == info && c->rate < 0.0f && c->target.get() == &target && c->due == due)
      return true;
  }
  push(target, info, op, Value{}, due, -1.0f);
  return true;
}

bool Scheduler::invokeRepeating(Component& target, std::string_view op, double now, float firstDelay, float rate) {
  const OpInfo* info = findOp(target, op);
  if (!info) return false;
  // A negative rate would mean once, so it is raised to 0, which repeats once a frame.
  push(target, info, op, Value{}, now + std::max(0.0f, firstDelay), std::max(rate, 0.0f));
  return true;
}

void Scheduler::cancel(const Component& target) {
  // Every component that goes asks; most scenes have few calls waiting.
  if (byTarget_.empty()) return;
  auto [b, e] = byTarget_.equal_range(&target);
  // Marked calls stay in the heap, and in pendingCalls, until they come up.
  for (auto it = b; it != e; ++it)
    if (auto c = it->second.lock()) c->cancelled = true;
  byTarget_.erase(&target);
}

void Scheduler::cancel(const Component& target, std::string_view op) {
  auto [b, e] = byTarget_.equal_range(&target);
  for (auto it = b; it != e;) {
    auto c = it->second.lock();
    if (!c || c->name == op) {
      if (c) c->cancelled = true;
      it = byTarget_.erase(it);
    } else {
      ++it;
    }
  }
}

bool Scheduler::isInvoking(const Component& target, std::string_view op) const {
  auto [b, e] = byTarget_.equal_range(&target);
  for (auto it = b; it != e; ++it) {
    auto c = it->second.lock();
    if (c && !c->cancelled && c->target.get() == &target && c->name == op) return true;
  }
  return false;
}

// While it first runs, a sequence is known only through resuming_; it joins tasks_ if it is still
// waiting afterwards.
void Scheduler::start(Component& owner, Task task, double now, double realNow) {
  Task::Handle h = task.release();
  if (!h) return;
  Running r{Ref<Component>(&owner), Ref<GameObject>(&owner.gameObject()), &owner, h, now, false, frame_};
  // A sequence runs at once until its first wait.
  resumeTask(r, now, realNow);
  if (r.handle) tasks_.push_back(r);
}

void Scheduler::resumeTask(Running& r, double now, double realNow) {
  // r must not live in tasks_: the resumed code may start sequences and make that vector move.
  resuming_.push_back(&r);
  r.handle.resume();
  resuming_.pop_back();
  // A finished coroutine stays suspended at its end, so its frame has to be destroyed by hand.
  if (r.stopped || r.handle.done()) {
    r.handle.destroy();
    r.handle = {};
    return;
  }
  auto& p = r.handle.promise();
  r.frame = frame_;
  switch (p.waitKind) {
    // A negative time marks a wait for the next frame, which run judges by r.frame instead.
    case WaitKind::NextFrame: r.resumeAt = -1.0; r.realTime = false; break;
    case WaitKind::GameSeconds: r.resumeAt = now + p.waitSeconds; r.realTime = false; break;
    case WaitKind::RealSeconds: r.resumeAt = realNow + p.waitSeconds; r.realTime = true; break;
  }
}

void Scheduler::release(Running& r) {
  bool running = false;
  for (Running* cur : resuming_)
    if (cur->handle == r.handle) {
      cur->stopped = true;
      running = true;
    }
  if (!running) r.handle.destroy();
  r.handle = {};
}

void Scheduler::stopAll(const Component& owner) {
  if (tasks_.empty() && resuming_.empty()) return;
  for (Running* cur : resuming_)
    if (cur->key == &owner) cur->stopped = true;
  // Only the handle is emptied, since run may be walking tasks_ by index; run removes the empty
  // entries at its end.
  for (auto& r : tasks_)
    if (r.key == &owner && r.handle) release(r);
}

void Scheduler::stopAllOn(const GameObject& obj) {
  if (tasks_.empty() && resuming_.empty()) return;
  for (Running* cur : resuming_)
    if (cur->object.get() == &obj) cur->stopped = true;
  for (auto& r : tasks_)
    if (r.handle && r.object.get() == &obj) release(r);
}

void Scheduler::run(double now, double realNow) {
  // Delayed calls that are due, earliest first. A call may schedule more.
  while (!heap_.empty() && heap_.top()->due <= now + kDueSlack) {
    std::shared_ptr<Call> c = heap_.top();
    heap_.pop();
    if (c->cancelled) continue;
    Component* t = c->target.get();
    if (!t) { unindex(*c); continue; }
    // The next time counts from the due time, not from now, so the rate does not drift: at rate
    // 0.1, a call due at 1.0 runs four times in a pass at 1.35. It is queued again before the
    // call, so the operation can cancel its own repeats.
    if (c->rate >= 0.0f) {
      // Without a rate it repeats once per frame; stepping by a tiny amount
      // would run it thousands of times within this pass.
      c->due = c->rate > 0.0f ? c->due + c->rate : now + 2 * kDueSlack;
      c->seq = seq_++;
      heap_.push(c);
    } else {
      // Taken out before the call, so an operation that schedules itself again is not folded into
      // the call now running.
      unindex(*c);
      c->cancelled = true;
    }
    c->op->call(*t, c->arg);
  }
  // Sequences; ones started during this pass wait for the next frame.
  size_t n = tasks_.size();
  for (size_t i = 0; i < n; ++i) {
    Running r = tasks_[i];
    if (!r.handle) continue;
    if (!r.owner.get() || !r.object.get()) { r.handle.destroy(); tasks_[i].handle = {}; continue; }
    // A sequence suspended when frame_ was 5 is due when frame_ is 6, so one started earlier in
    // this frame also waits for the next pass.
    bool due = r.resumeAt < 0.0 ? r.frame < frame_ : (r.realTime ? realNow : now) + kDueSlack >= r.resumeAt;
    if (!due) continue;
    resumeTask(r, now, realNow);
    tasks_[i] = r;
  }
  std::erase_if(tasks_, [](const Running& r) { return !r.handle; });
  ++frame_;
}

void Scheduler::clear() {
  while (!heap_.empty()) heap_.pop();
  byTarget_.clear();
  for (Running* cur : resuming_) cur->stopped = true;
  for (auto& r : tasks_)
    if (r.handle) release(r);
  tasks_.clear();
}

}  // namespace zv
