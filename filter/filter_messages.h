// Message ids of the filter designer (texts in data/strings/filter.txt).
#pragma once

constexpr int kMessageBandpassPassbandWidth = 13630;
constexpr int kMessageOrderRange = 13631;
constexpr int kMessageBesselOrder = 13632;
constexpr int kMessageLowPassEdges = 13633;
constexpr int kMessageHighPassEdges = 13634;
constexpr int kMessageBandpassCentre = 13635;
constexpr int kMessageKhnGain = 13636;
constexpr int kMessageHighPassSallenKeyGain = 13637;
constexpr int kMessageGainTooHigh = 13638;
constexpr int kMessageNotchCentre = 13639;
constexpr int kMessageNotchOrder = 13640;
constexpr int kMessageGainTooLow = 13641;
constexpr int kMessageSallenKeyBandpassGain = 13642;
constexpr int kMessageIllegalQ = 13643;
constexpr int kMessageBandpassSteepness = 13644;
constexpr int kMessageNotchSteepness = 13645;
constexpr int kMessageNegativeResistance = 13646;
constexpr int kMessageOrderTooHigh = 13647;
constexpr int kMessageCapacitorTooSmall = 13648;
constexpr int kMessageNoCloseValue = 13649;
constexpr int kMessagePassiveChebyshevOrder = 13650;
constexpr int kMessageValueFileBadLine = 31030;
constexpr int kMessageValueFileTooLarge = 31031;
constexpr int kMessageImpedanceScale = 31032;
constexpr int kMessageSourceLoadResistor = 31033;
constexpr int kMessageEllipticSteepness = 31034;
constexpr int kMessageBandQ = 13658;
// The question before a macro file that exists or is open is written over.
constexpr int kMessageMacroFileExists = 13655;
// The component library that gained a generated macro's part could not be written.
constexpr int kMessageMacroLibraryNotSaved = 31230;

// String ids of the open dialog's file filters of the value files.
constexpr int kCapacitorFileFilterId = 10138;
constexpr int kResistorFileFilterId = 10139;
constexpr int kInductorFileFilterId = 10140;
