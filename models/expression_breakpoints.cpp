/*
 * Walks device lists and passes each record's expression to ScheduleExpressionBreakpoints,
 * together with a target wrapped around the event queue. Resistors, capacitors and inductors share
 * one template, while function sources keep their expression in a field of another name and have
 * their own loop. The first error ends a walk, and whatever earlier records queued stays in the
 * queue.
 */
#include "models/expression_breakpoints.h"

#include "core/error_codes.h"
#include "engine/queue_breakpoint_target.h"
#include "engine/time_event_queue.h"
#include "expr/expr_functions_breakpoints.h"
#include "models/capacitor.h"
#include "models/function_source.h"
#include "models/inductor.h"
#include "models/resistor.h"

namespace {

// Record must have a valueExpression and be the type the list really holds, as the cast is
// unchecked.
template <class Record>
int QueueListBreakpoints(DeviceList& list, TimeEventQueue& queue) {
  for (DeviceRecord* node = list.items.head; node != nullptr; node = node->next) {
    const auto* device = static_cast<const Record*>(node);
    if (const int error = QueueExpressionBreakpoints(device->valueExpression.get(), queue); error != kOk) {
      return error;
    }
  }
  return kOk;
}

}  // namespace

int QueueExpressionBreakpoints(const CRPNHeader* expression, TimeEventQueue& queue) {
  // Devices without an expression count as success, so the walks need no test.
  if (expression == nullptr) return kOk;
  return ScheduleExpressionBreakpoints(*expression, QueueBreakpointTarget(queue));
}

int QueueFunctionSourceBreakpoints(EngineState&, DeviceList& list, const TransientTimes&, TimeEventQueue& queue) {
  for (DeviceRecord* node = list.items.head; node != nullptr; node = node->next) {
    const auto* source = static_cast<const FunctionSource*>(node);
    if (const int error = QueueExpressionBreakpoints(source->expression.get(), queue); error != kOk) return error;
  }
  return kOk;
}

int QueueResistorExpressionBreakpoints(EngineState&, DeviceList& list, const TransientTimes&, TimeEventQueue& queue) {
  return QueueListBreakpoints<ResistorDevice>(list, queue);
}

int QueueCapacitorExpressionBreakpoints(EngineState&, DeviceList& list, const TransientTimes&, TimeEventQueue& queue) {
  return QueueListBreakpoints<CapacitorDevice>(list, queue);
}

int QueueInductorExpressionBreakpoints(EngineState&, DeviceList& list, const TransientTimes&, TimeEventQueue& queue) {
  return QueueListBreakpoints<InductorInstance>(list, queue);
}
