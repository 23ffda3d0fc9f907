#include "MyApp.h"

namespace Lark
{

MyApp::MyApp()
{
    mCompanyName = "Glimmerfall Team";
    mProductName = "Glimmerfall";
    mRegistryKey = mCompanyName + "\\" + mProductName;
    mTitle = "Glimmerfall";
    mWidth = 1024;
    mHeight = 768;
    mColorDepth = 32;
}

MyApp::~MyApp() = default;

}
