// The platform's Sample Grabber and Null Renderer, whose class ids MinGW's headers do not declare.
#pragma once

#include <dshow.h>
#include <qedit.h>

extern "C" const CLSID CLSID_SampleGrabber;
extern "C" const CLSID CLSID_NullRenderer;
