// The platform layer over GTK 3 and WebKitGTK lives in this folder.
