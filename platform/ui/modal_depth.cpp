/*
 * Defines the one counter that each ModalDepthScope raises and lowers.
 */
#include "platform/ui/modal_depth.h"

int ModalDepth = 0;
