// The stage designs, one per filter type: each turns the normalized low-pass prototype into the
// cascade of stages that is built, records every stage's pole and zero frequencies and gain,
// computes the normalized component values of the stage circuits of the active designer, and
// writes the transfer-function texts. Arguments: the filter, the order N, the band Q (1 for low
// and high pass, the Delay in seconds for the delay type), the ripple in dB, the wanted gain as a
// ratio, the steepness and the stopband attenuation in dB. 0, or the code of the first refusal
// (15055 after its message).
#pragma once

#include <string>

class CFilter;

int DesignLowPassStages(CFilter& filter, int N, double bandQ, double ripple, double gain,
                        double steepness, double stopbandAtten);
int DesignHighPassStages(CFilter& filter, int N, double bandQ, double ripple, double gain,
                         double steepness, double stopbandAtten);
int DesignBandpassStages(CFilter& filter, int N, double bandQ, double ripple, double gain,
                         double steepness, double stopbandAtten);
int DesignNotchStages(CFilter& filter, int N, double bandQ, double ripple, double gain,
                      double steepness, double stopbandAtten);
int DesignDelayStages(CFilter& filter, int N, double bandQ, double ripple, double gain,
                      double steepness, double stopbandAtten);

// The circuit of stage i (1-based): the active designer's StageCircuit entry, or the passive
// designer's PassiveCircuit.
int StageCircuitOf(const CFilter& filter, int i);

// Helpers shared by the stage designs.
// Appends the format (a literal of the code) filled with the arguments.
void AppendStageText(std::string& text, const char* format, ...)
    __attribute__((format(printf, 2, 3)));
// Sets GainAdjustNeeded when the wanted gain and the product of the stage gains differ by more
// than 0.1 %.
void GainAdjustTest(CFilter& filter, double gain);
// 15055 after message 13638 or 13641 when the gain adjust factor is out of range; else 0.
int CheckGainRange(const CFilter& filter, double K);
// The start of the bandpass and notch designs: the low-pass prototype of order N, the stage gain
// product reset, and the prototype's pole and zero columns copied aside, since the band
// transforms overwrite the originals. 0, or the prototype's refusal.
int BeginBandStageDesign(CFilter& filter, int N, double ripple, double steepness,
                         double stopbandAtten);
// The low-pass prototype text of the bandpass and notch designs, from the prototype copies.
void AppendBandLowPassText(CFilter& filter, int N, bool zeros);
