// Holds no code: the library exists for the resources qt_add_resources attaches to it.
