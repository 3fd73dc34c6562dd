// The settings data file's sections "Component Files" and "Shape Files": the component and
// shape library files the program loads, in load order, as the keys File1, File2... The
// section is read before the libraries load; without any key the loading takes the default
// library of each kind.
#pragma once

class IOKEYS;

int ComponentFilesSection(IOKEYS& stream);
int ShapeFilesSection(IOKEYS& stream);
