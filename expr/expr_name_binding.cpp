/*
 * Supplies the binding for a context that knows no circuit: lookups find no node, the node count
 * is 0, and a part function is reported as an unknown identifier.
 */
#include "expr/expr_name_binding.h"

#include "expr/expr_error_report.h"
#include "expr/expr_opcodes.h"

namespace {

// The class has no data members, so one constant instance can serve many contexts without a
// binder.
const ExprNameBinder kCircuitlessBinder;

}  // namespace

int ExprNameBinder::FindNodeIndexByName(std::string_view, int) const { return -1; }

int ExprNameBinder::NodeCount(bool) const { return 0; }

void ExprNameBinder::EmitNodeOp(ExprParse&, ExprWorkOp& op, int, bool) const {
  op.opcode = kOpValue;
  op.precedence = kPrecedenceOperand;
  op.operand = ExprOperand::Address(nullptr);
}

int ExprNameBinder::FinishPartFunction(ExprParse& request, const ExprPartCall& call) const {
  return ReportExprError(request, kExprErrorUnknownIdentifier, {call.argText[0], request.text});
}

int ExprNameBinder::BindPartParameter(ExprParse&, std::string_view) const {
  return kExprNameNotFound;
}

const ExprNameBinder& ContextNameBinder(const ExprContext& context) {
  return context.nameBinder != nullptr ? *context.nameBinder : kCircuitlessBinder;
}
