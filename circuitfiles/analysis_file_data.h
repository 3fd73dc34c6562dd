// What a circuit file carries of the analysis plot window and the other plot windows besides
// the analyses' settings (plots/waveform_rows.h): the analysis window's placement, texts, fonts,
// colours and cursor tools, its graphic objects, the DSP, transfer function and sensitivity
// settings, and the sections of plot windows (3D, performance, Monte Carlo) kept as read.
#pragma once

struct AnalysisFileData {};
