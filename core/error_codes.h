// Result codes. Functions report failure by returning one of these int codes: 0 is success,
// codes below are named here, and any other value is a string-table message id. A code is
// reported (shown) once, where the failure is detected; callers pass it up unchanged.
#pragma once

constexpr int kOk = 0;

// The sparse matrix was asked for something it cannot do: a negative size or index, or a solve
// without factors or with vectors too short for it.
constexpr int kErrorMatrixBadRequest = 101;

constexpr int kErrorUnrecognisedFileHeader = 5355;
// A tolerance's tracking number is outside 0 to 9 (its message names Lot or Dev).
constexpr int kErrorToleranceTrackRange = 11863;
constexpr int kErrorNotCircuitFileName = 12516;
constexpr int kErrorFileNameInUse = 13510;
constexpr int kErrorFailedToConverge = 14190;
constexpr int kErrorMonteCarloPopulation = 15001;
constexpr int kErrorOutOfMemory = 15002;
constexpr int kErrorFloatingPointFault = 15003;
constexpr int kErrorMonteCarloOffWhileStepping = 15004;
constexpr int kErrorEndOfFile = 15007;
constexpr int kErrorReadFailed = 15008;
constexpr int kErrorBadFormat = 15009;
constexpr int kErrorOlderFileMustConvert = 15021;
constexpr int kErrorFileNotFound = 15022;
constexpr int kErrorCannotAccess = 15023;
constexpr int kWarningIllegalCoordinates = 15026;
constexpr int kErrorNoFileName = 15038;
constexpr int kErrorMissingParameter = 15040;
constexpr int kErrorCpuTimeLimit = 15048;
constexpr int kErrorSingularMatrix = 15051;
constexpr int kErrorReported = 15055;
constexpr int kErrorStoppedByUser = 15056;
constexpr int kErrorPendingText = 15060;
constexpr int kErrorComponentsNotFound = 15080;

// 16000 plus the C library's error number: a system error whose text strerror gives.
constexpr int kErrorSystemBase = 16000;
constexpr int kErrorCloseOrRawWrite = 16012;

// The code for a C library error number.
constexpr int SystemErrorCode(int error_number) { return kErrorSystemBase + error_number; }

// Messages of the text readers, shared by the statement, part-line and library readers.
constexpr int kErrorAreaNotPositive = 10840;       // "%EArea must be positive."
constexpr int kErrorReservedName = 10889;
constexpr int kErrorDuplicateDefinition = 10896;
constexpr int kErrorUnknownCommand = 10905;        // "%EUnknown command."
constexpr int kErrorExpecting = 11900;             // "%EExpecting '%s'."
constexpr int kErrorExpectingToFollow = 11901;     // "%EExpecting '%s' to follow '%s'."
constexpr int kErrorExtraText = 11903;             // "%EExtra text '%s' found."
constexpr int kErrorVersion4MacroNotSaved = 13505;
constexpr int kQuestionFileChanged = 13508;
constexpr int kErrorSourceNotFound = 13530;        // "%ESource not found."
constexpr int kErrorFormat = 13583;                // "%EFormat error."
constexpr int kErrorCannotReadVersion = 14051;
