// The messages of the BSIM3 parameter checks (string table ids), and the list of model warnings
// the size-dependent update leaves for the run's report (a K1 without K2 and the parameters K1 and
// K2 make unused).
#pragma once

#include <string>
#include <vector>

// Size and value checks that stop the analysis.
constexpr int kBsim3WeffMessage = 20700;
constexpr int kBsim3LeffMessage = 20701;
constexpr int kBsim3WeffCvMessage = 20702;
constexpr int kBsim3LeffCvMessage = 20703;
constexpr int kBsim3NgateMessage = 20704;
constexpr int kBsim3Pscbe2Message = 20705;
// The model check, in its order (fatal, then the PARAMCHK warnings, then the overlaps).
constexpr int kBsim3NlxFatal = 20706;
constexpr int kBsim3ToxFatal = 20707;
constexpr int kBsim3ToxmFatal = 20708;
constexpr int kBsim3NchFatal = 20709;
constexpr int kBsim3NsubFatal = 20710;
constexpr int kBsim3NgateNotPositive = 20711;
constexpr int kBsim3NgateTooHigh = 20712;
constexpr int kBsim3XjFatal = 20713;
constexpr int kBsim3Dvt1Fatal = 20714;
constexpr int kBsim3Dvt1wFatal = 20715;
constexpr int kBsim3W0Fatal = 20716;
constexpr int kBsim3DsubFatal = 20717;
constexpr int kBsim3B1Fatal = 20718;
constexpr int kBsim3U0Fatal = 20719;
constexpr int kBsim3DeltaFatal = 20720;
constexpr int kBsim3VsatFatal = 20721;
constexpr int kBsim3PclmFatal = 20722;
constexpr int kBsim3DroutFatal = 20723;
constexpr int kBsim3NoffTooLarge = 20724;
constexpr int kBsim3VoffcvTooSmall = 20725;
constexpr int kBsim3VoffcvTooLarge = 20726;
constexpr int kBsim3IjthFatal = 20727;
constexpr int kBsim3ClcFatal = 20728;
constexpr int kBsim3MoinTooSmall = 20729;
constexpr int kBsim3MoinTooLarge = 20730;
constexpr int kBsim3AcdeTooSmall = 20731;
constexpr int kBsim3AcdeTooLarge = 20732;
constexpr int kBsim3NoffTooSmall = 20733;
constexpr int kBsim3LeffWarning = 20734;
constexpr int kBsim3LeffCvWarning = 20735;
constexpr int kBsim3WeffWarning = 20736;
constexpr int kBsim3WeffCvWarning = 20737;
constexpr int kBsim3NlxWarning = 20738;
constexpr int kBsim3ToxWarning = 20739;
constexpr int kBsim3NchSmall = 20740;
constexpr int kBsim3NchLarge = 20741;
constexpr int kBsim3NsubSmall = 20742;
constexpr int kBsim3NsubLarge = 20743;
constexpr int kBsim3NgateLow = 20744;
constexpr int kBsim3Dvt0Warning = 20745;
constexpr int kBsim3W0Warning = 20746;
constexpr int kBsim3NfactorWarning = 20747;
constexpr int kBsim3CdscWarning = 20748;
constexpr int kBsim3CdscdWarning = 20749;
constexpr int kBsim3Eta0Warning = 20750;
constexpr int kBsim3B1Warning = 20751;
constexpr int kBsim3A2Small = 20752;
constexpr int kBsim3A2Large = 20753;
constexpr int kBsim3RdswWarning = 20754;
constexpr int kBsim3Rds0Warning = 20755;
constexpr int kBsim3VsatWarning = 20756;
constexpr int kBsim3Pdibl1Warning = 20757;
constexpr int kBsim3Pdibl2Warning = 20758;
constexpr int kBsim3CgdoMessage = 20759;
constexpr int kBsim3CgsoMessage = 20760;
constexpr int kBsim3CgboMessage = 20761;
// Model warnings (texts with the model name).
constexpr int kBsim3K1Warning = 20762;
constexpr int kBsim3K2Warning = 20763;
constexpr int kBsim3NsubWarning = 20764;
constexpr int kBsim3XtWarning = 20765;
constexpr int kBsim3VbxWarning = 20766;
constexpr int kBsim3VbmWarning = 20767;
constexpr int kBsim3Gamma1Warning = 20768;
constexpr int kBsim3Gamma2Warning = 20769;

// Adds the warning of the message id, naming the model, to a run's warnings.
void AddBsim3ModelWarning(std::vector<std::string>& warnings, int id, const std::string& model_name);
