"""The bundled demo back end of the Velmo client: the server interface, its pages,
icons and pictures, and a control address through which tests steer it."""
