// The compiler's messages and its single reporting point. A compile error is reported once,
// where it is found: shown (15055 returned) or, for a quiet request, stored as the pending error
// text (15060 returned). Callers pass the code up unchanged.
#pragma once

#include <initializer_list>
#include <string_view>

struct ExprParse;

constexpr int kExprErrorUnknownIdentifier = 10402;
constexpr int kExprErrorOperandExpected = 10403;
constexpr int kExprErrorIllegalConstant = 10404;
constexpr int kExprErrorUnexpectedClose = 10405;
constexpr int kExprErrorMissingClose = 10406;
constexpr int kExprErrorOperatorExpected = 10407;
constexpr int kExprErrorIllegalNodeName = 10408;
constexpr int kExprErrorTooComplex = 10409;
constexpr int kExprErrorMissingExpression = 10410;
constexpr int kExprErrorLabelNotFound = 10412;
constexpr int kExprErrorNoDeviceBetweenNodes = 10413;
constexpr int kExprErrorSeveralDevicesBetweenNodes = 10414;
constexpr int kExprErrorIllegalPartExpression = 10416;
constexpr int kExprErrorExpectingParenthesis = 10417;
constexpr int kExprErrorExpressionNotAllowed = 10418;
constexpr int kExprErrorNotEnoughParameters = 10419;
constexpr int kExprErrorTooManyParameters = 10420;
constexpr int kExprErrorCantUseInFunction = 10422;
constexpr int kExprErrorNestedCase = 10423;
constexpr int kExprErrorInvalidTwoState = 10424;
constexpr int kExprErrorLimitsDialogOnly = 10425;
constexpr int kExprErrorNotInAc = 10426;
constexpr int kExprErrorNotInDc = 10427;
constexpr int kExprErrorNotInTransient = 10428;
constexpr int kExprErrorCantMix = 10429;
constexpr int kExprErrorTableMissingY = 10430;
constexpr int kExprErrorNestingTooDeep = 10431;
constexpr int kExprErrorCantUseExpression = 10432;
constexpr int kExprErrorIllegalSeriesIndex = 10433;
constexpr int kExprErrorNestedSeries = 10434;
constexpr int kExprErrorWaveformNotFound = 10435;
constexpr int kExprErrorCantUseAtTop = 10436;
constexpr int kExprErrorStackFull = 10437;
constexpr int kExprErrorFunctionMissing = 10438;
constexpr int kExprErrorValueMissing = 10439;
constexpr int kExprErrorReservedName = 10889;

// Reports message `messageId` with up to four texts (missing texts are empty): for a quiet
// request stores it as the pending error text and returns 15060; otherwise shows it, naming the
// request's part context or scope, and returns 15055.
int ReportExprError(ExprParse& request, int messageId, std::initializer_list<std::string_view> texts = {});
