// The performance and Monte Carlo windows a circuit keeps, opened again when an analysis of their
// kind is set up (installed as the plot windows' opener of saved dependent windows).
#pragma once

class CG2DDraw;

void OpenSavedSpecialPlots(CG2DDraw& plot);
