#pragma once
// Pointing live references somewhere else, and swapping an object for a fresh copy of its
// template while everything that pointed at it follows.
//
// RetargetRefs(root, remap): every described field of every component of `root` and its
//   descendants (inactive ones included) whose value names an object `remap` maps — an object
//   or component ref, a list of them, a persistent call's target or its ref argument — is set
//   to the mapped counterparts. Fields that name nothing mapped are not touched (their setters
//   do not run). Returns how many fields changed.
//
// ReplaceWithCopy(old, prefab): a copy of `prefab` takes `old`'s place (same parent, same
//   sibling index, same scene); every described reference in the loaded scenes that named
//   `old` or an object or component under it names the copy's counterpart instead (matched by
//   the path below `old` and, for components, by class and place among the object's components
//   of that class; what the copy lacks keeps its old target, which then reads absent); then
//   `old` is destroyed at once. The copy wakes inside the call when it lands active. Handles
//   that no described field holds (a pointer or Ref kept in code) are not followed: they read
//   absent. Returns the copy (nullptr, with a log line and `old` untouched, for a prefab that
//   did not load). Not from code running inside `old` (its teardown would be deferred).
#include "engine/core/scene_object.h"
#include "engine/serial/field_value.h"
#include "engine/serial/prefab.h"

namespace Engine {

int RetargetRefs(SceneObject& root, const RefRemap& remap);

SceneObject* ReplaceWithCopy(SceneObject& old, const Prefab& prefab);

}  // namespace Engine
