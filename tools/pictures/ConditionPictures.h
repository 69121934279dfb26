#pragma once
// The condition editor's pictures: the "Filter" dialog on the demo's
// work-request table, in its advanced and simple forms.

#include <QString>

class PictureBook;

void takeConditionPictures(PictureBook& Book);
